#pragma once
// host caps: a queue's device capabilities as applications get them, through
// the spooler stand-in's DeviceCapabilitiesW, the queue's core driver and its
// UI plug-in, printed in the style of `lpoptions -l`.
//
//   host caps [QUEUE] [--spooler] [--devmode FILE] [--index N]
//
// Exit codes: 0 done; 1 unknown queue, or its driver could not answer;
// 2 bad arguments.

namespace host {

int RunCapsCommand(int argc, char** argv);

}  // namespace host
