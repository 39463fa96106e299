#pragma once
// `host ticket`: writes a queue's settings as a ticket file and reads one
// back.
//
//   host ticket export [-p QUEUE] [-o name=value ...] [--format FORMAT]
//                      [--pjl] [--layout NAME] --out FILE
//       builds the queue's model, sets the -o values (as `host model -o`
//       does, in one transaction) and writes the settings in the format to
//       FILE ("-": stdout), through a temporary file beside it that replaces
//       FILE only when complete (mode 0600: tickets may hold pass codes);
//       then prints what the ticket holds (on stderr when FILE is "-").
//   host ticket import [-p QUEUE] [--format FORMAT] [--pjl] [--layout NAME] FILE
//       reads FILE ("-": stdin) into a fresh model of the queue and lists
//       the settings as `host model -l` does. Nothing is saved.
//   host ticket --help
// The queue is the demo queue unless -p names another. The formats are the
// rows of host/TicketFormats.h; "bytes" (the default) is the devmode form,
// the attribute-bytes list of the settings the devmode takes.
//
// Exit codes: 0 done; 1 unknown queue, a model that cannot be built, a file
// that cannot be read or written; 2 a usage fault (unknown argument or
// format, a malformed -o, an unknown setting or value); 3 the file is not a
// ticket of the format (truncated, damaged or foreign: one message names
// the file and the byte offset); 4 the format cannot do that (no reader or
// no writer).

namespace host {
// argv[0] is "ticket".
int RunTicketCommand(int argc, char** argv);
}  // namespace host
