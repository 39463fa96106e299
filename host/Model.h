#pragma once
// `host model`: builds the data model of a queue and lists or changes its
// settings.
//
//   host model [-p QUEUE] -l
//       one line per feature, in the style of `lpoptions -l`:
//       "name/Display name: value *current value ...", values the rules
//       disable in brackets, integers as "*current (lower-upper)"; then the
//       counts of features, rules and constraints.
//   host model [-p QUEUE] -o name=value [-o name=value ...]
//       sets the values through the model's feature handles in one
//       transaction, prints each setting that changed ("name: old -> new")
//       and then the settings ("name=value").
//   host model --rules FILE ...   a further XML constraint document (needs
//       the constraint engine).
//   host model --help
// The queue is the demo queue unless -p names another.
//
// Exit codes: 0 done; 1 unknown queue, or rules asked for while no
// constraint engine is available; 2 a usage fault: unknown option or value
// (the valid ones are listed), a malformed -o.

namespace host {
// argv[0] is "model".
int RunModelCommand(int argc, char** argv);
}  // namespace host
