#pragma once
// host passcode: what the user's pass-code store holds for a queue, never a
// pass code itself.
//
//   host passcode -p QUEUE status
//
// Exit codes: 0 done; 1 unknown queue; 2 bad arguments.

namespace host {

int RunPasscodeCommand(int argc, char** argv);

}  // namespace host
