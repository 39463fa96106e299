#pragma once
// host settings: a queue's saved settings (named settings per user and
// shared through the queue, and the defaults stores) as the document
// property sheets keep them: the plug-in's reusable workflow object builds
// the model, and each command is posted to it as the sheet's event.
//
//   host settings [QUEUE] [--context 0-3] [-o NAME=VALUE]... [--show NAME]...
//                 list | save NAME | load NAME | rename OLD NEW | delete NAME |
//                 share NAME | unshare NAME | defaults app|user|admin
//
// Exit codes: 0 done; 1 unknown queue or setting, or the command was
// refused; 2 bad arguments.

namespace host {

int RunSettingsCommand(int argc, char** argv);

}  // namespace host
