#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "cantool/can/can_frame.h"

// One frame as `candump -l` writes it, with its LF:
// "(1702465234.123456) can0 09F80102#0102030405060708". The time is the
// wall clock's, in seconds since 1970 with microseconds; a 29-bit
// identifier has 8 digits, an 11-bit one 3; as many data bytes as the frame
// carried.
std::string candump_line(const CanFrame& frame, std::chrono::system_clock::time_point at, std::string_view interface);
