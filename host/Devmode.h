#pragma once
// host devmode: drives a queue's UI plug-in through the emulated core driver
// and shows the devmode it makes.
//
//   host devmode [QUEUE] [--user|--system|--in FILE] [--out FILE] [--set ID=TEXT]...
//
// Exit codes: 0 done; 1 unknown queue, or the queue's core driver or
// plug-in could not be loaded (the reason is shown); 2 bad arguments.

namespace host {

int RunDevmodeCommand(int argc, char** argv);

}  // namespace host
