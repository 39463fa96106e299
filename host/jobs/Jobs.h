#pragma once
// host jobs: the print jobs the caller may see, as `lpstat -o` lists them:
// every user sees the administrator's jobs and its own; the administrator
// sees every user's.
//
//   host jobs [-p QUEUE]
//
// Exit codes: 0 listed (none is a list too); 1 unknown queue, or the spooler
// failed; 2 bad arguments.

namespace host {

int RunJobsCommand(int argc, char** argv);

}  // namespace host
