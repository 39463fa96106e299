#pragma once
// host watermark: the user's watermarks as a queue's watermark feature sees
// them.
//
//   host watermark -p QUEUE list          id, type and name of each watermark
//   host watermark -p QUEUE delete ID --yes
//
// Exit codes: 0 done; 1 unknown queue, no such watermark, a delete without
// --yes or one that failed; 2 bad command line.

namespace host {
int RunWatermarkCommand(int argc, char** argv);
}  // namespace host
