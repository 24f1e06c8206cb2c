#pragma once
#include "devsim/options.h"

namespace devsim {

// Runs devsim on a pseudo-terminal until SIGTERM/SIGINT or the end of
// standard input; returns the exit status.
int run_server(const DevsimOptions& options);

} // namespace devsim
