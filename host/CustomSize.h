#pragma once
// `host customsize`: the user's named custom paper sizes of a queue, as the
// driver's custom-size dialog keeps them (through the model's custom-size
// event handler):
//
//   host customsize [-p QUEUE] save NAME WIDTH LENGTH [mm|in]
//       saves a new size (or replaces the one of that name);
//   host customsize [-p QUEUE] rename NAME NEWNAME [WIDTH LENGTH [mm|in]]
//       saves the size NAME under NEWNAME (and new dimensions);
//   host customsize [-p QUEUE] delete NAME
//       deletes the size: the registry forgets it, the page-size entry
//       stays, flagged as deleted;
//   host customsize [-p QUEUE] list
//   host customsize --help
// Each prints the state afterwards: the per-user registry ("Kovra Custom
// Paper Sizes\<name>" with its width and length in thousandths of a
// millimetre and "IsMetricUnits", "Generated Custom Form Ids") and the
// page-size dictionary's custom entries (name, size, "deleted" when
// flagged). Dimensions are millimetres unless "in" follows.
//
// A size name is 1 to 31 characters without "\" or control characters.
//
// Exit codes (as the CUPS tools): 0 done; 1 unknown queue, no such size,
// or the model refused the change (its message is printed); 2 a usage
// fault: unknown subcommand or argument, a name that is not allowed, a
// dimension that is not a positive number.

namespace host {
// argv[0] is "customsize".
int RunCustomSizeCommand(int argc, char** argv);
}  // namespace host
