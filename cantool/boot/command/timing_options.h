#pragma once
#include <string>
#include <vector>

#include "cantool/boot/command/command_line.h"
#include "cantool/link/timing.h"

// The pacing asked for on the command line: the product's figures, or the
// short simulator pacing with --fast, then each --timing-NAME=VALUE on top
// (milliseconds for pauses, counts for poll limits and retries). Unknown
// names are added to `errors`.
Timing timing_from_options(const ToolOptions& options, std::vector<std::string>& errors);

// The names --timing- accepts, for --help.
std::vector<std::string> timing_option_names();
