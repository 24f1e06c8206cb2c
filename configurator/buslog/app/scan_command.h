#pragma once
#include "configurator/app/command_line.h"

// The sub-command "scan LOG… [--csv FILE] [--json FILE] [--format F]
// [--add-to PROJECT --pgn LIST [--source N]]".
ExitStatus run_scan(const SubCommandCall& call);

inline constexpr const char* kScanSynopsis =
    "LOG... [--csv FILE] [--json FILE] [--format F] [--add-to PROJECT_DIR --pgn LIST [--source N]]";
inline constexpr const char* kScanDescription =
    "Read recorded NMEA 2000 bus logs (candump -l or -L, candump screen output,\n"
    "canboat plain text, Yacht Devices raw; found from the content, or named by\n"
    "--format candump-log|candump|canboat|yd-raw) and print one row per PGN and\n"
    "source address: canboat's name, the device NAME its address claimed, single\n"
    "frame or fast packet, message length, count, rate beside canboat's, first\n"
    "and last time, incomplete fast-packet messages; then the lines that are not\n"
    "frames, by line number. --csv and --json write the table (JSON with the\n"
    "last message decoded). --add-to appends a receive row for each row of the\n"
    "PGNs in LIST (comma-separated; only source N with --source), leaving out\n"
    "rows already in the list, writes the list and runs check.";
