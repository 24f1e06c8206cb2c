#pragma once
#include <iosfwd>

#include "cantool/boot/command/command_line.h"
#include "cantool/link/timing.h"

class StopRequest;
class Trace;

// --read-config OUT.bin: finds the device at the command line's bit-rate
// index, checks its protection word as an update would, reads the 4096-byte
// configuration at 0x67800 into OUT.bin (atomically), says whether its
// checksum holds, and tells the device to start its application again. It
// writes nothing into the device's memory. Returns the exit status:
// 0, the update's codes, or Config_Checksum_Bad (the file is written all the
// same, for inspection). A stop request ends it after the current block:
// the device, which had nothing written, is told to start its application
// once found, and the run ends with Write_Error.
int run_read_config(const ToolCommandLine& command_line, const Timing& timing, Trace* trace, std::ostream& out,
                    std::ostream& err, StopRequest* stop = nullptr);
