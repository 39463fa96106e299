#pragma once

namespace host {
// Sets up the demo queue and runs the main job on it; the exit code of the run.
int RunDemo();
}  // namespace host
