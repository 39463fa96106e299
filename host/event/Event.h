#pragma once
// host event: hands one printer event to a queue's UI plug-in as the print
// system does (through the queue's core driver), then shows the printer data
// the event wrote or changed and the queue's install state.
//
//   host event [QUEUE] install|upgrade|add-connection|remove
//
// Exit codes: 0 done; 1 unknown queue, or the plug-in refused the event;
// 2 bad arguments.

namespace host {

int RunEventCommand(int argc, char** argv);

}  // namespace host
