#pragma once
#include <iosfwd>

#include "cantool/boot/command/command_line.h"

class StopRequest;

// The automatic sequence without a window (--no-window): every change of a
// status line is printed to `out` as one line ("FIRMWARE : OK"), transfer
// progress at most a few times a second ("FIRMWARE : 42 %"), errors to `err`.
// Returns the exit status (exit_codes.h). A request on `stop` (the program
// makes one on SIGINT and SIGTERM) ends the run after the current block; the
// port and its lock file are let go before this returns.
int run_without_window(const ToolCommandLine& command_line, std::ostream& out, std::ostream& err,
                       StopRequest* stop = nullptr);
