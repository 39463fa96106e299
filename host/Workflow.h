#pragma once
// `host workflow`: loads a queue's workflow library through the plug-in
// core's loader, builds the queue's data model through it and shows what it
// made; optionally presses a property-sheet button or changes the port.

namespace host {
// argv[0] is "workflow".
int RunWorkflowCommand(int argc, char** argv);
}  // namespace host
