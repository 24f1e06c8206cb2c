/*
 * Builds one log line by joining the time stamp, the interface name and the frame's text, ended by
 * LF.
 */
#include "cantool/listen/candump_line.h"

#include <cstdio>

#include "cantool/can/socketcan_channel.h"

std::string candump_line(const CanFrame& frame, std::chrono::system_clock::time_point at, std::string_view interface)
{
    using namespace std::chrono;
    // The zero padding below keeps the fraction's place value: 5000042 us gives (5.000042).
    const auto us = duration_cast<microseconds>(at.time_since_epoch()).count();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "(%lld.%06lld) ", static_cast<long long>(us / 1000000),
                  static_cast<long long>(us % 1000000));
    std::string line = stamp;
    line += interface;
    line += ' ';
    line += socketcan_frame_text(frame); // candump's own ID#DATA
    line += '\n';
    return line;
}
