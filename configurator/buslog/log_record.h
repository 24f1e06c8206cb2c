#pragma once
#include <array>
#include <cstdint>

// One line of a bus log, read: either one CAN frame (candump, Yacht Devices)
// or, from canboat's plain text, one message already split into priority,
// PGN and addresses (a frame of up to 8 bytes, or a whole fast-packet or
// transport-protocol message).
inline constexpr std::size_t kLogMaxBytes = 1785; // the largest transport-protocol message

struct LogRecord {
    enum class Kind { Frame, Message } kind = Kind::Frame;
    double time = 0;       // seconds; the clock of the log
    bool has_time = false; // candump's screen output without -t has none

    // Frame
    std::uint32_t id = 0;
    bool extended = true;    // false: an 11-bit identifier
    bool error_frame = false; // candump's error frames (bit 29 of the identifier)

    // Message
    std::uint8_t priority = 0;
    std::uint32_t pgn = 0;
    std::uint8_t source = 0, destination = 255;

    std::uint16_t length = 0;
    std::array<std::uint8_t, kLogMaxBytes> data{};
};
