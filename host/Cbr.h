#pragma once
// `host cbr`: reads a device's context-based restrictions response into a
// queue's data model, as the model does while it is populated, and prints
// what became of it.
//
//   host cbr import FILE [-p QUEUE]
//       prints one line per restricted feature ("Feature: description",
//       further lines of the description indented), then
//       "definitions: N" (the constraint rules the restrictions gave) and
//       "restrictions: M". The queue is the demo queue unless -p names
//       another. Nothing is stored: the restrictions live in the model.
//   host cbr --help
//
// The restrictions are advisory (the device enforces them); the user name
// in a response is shown as it came and never checked.
//
// Exit codes: 0 done; 1 unknown queue or a file that cannot be read;
// 2 a usage fault; 3 the file is not a restrictions response the model
// accepts: not XML, an entity declaration, another root element, larger
// than 4 MB or cut short (one message; nothing of it is used).

namespace host {
// argv[0] is "cbr".
int RunCbrCommand(int argc, char** argv);
}  // namespace host
