#pragma once
#include <optional>

// The configurator's headless sub-commands (bank, gsd, check, --help). They
// run without a display and without creating a window. Returns the exit
// status when argv held a sub-command, nothing when the windows should start.
std::optional<int> run_command_line(int argc, char* argv[]);
