#pragma once
#include <array>
#include <cstdint>

// One CAN frame: a 29-bit identifier (the bootloader's) or an 11-bit one,
// and up to eight data bytes (the bootloader's frames carry eight).
struct CanFrame {
    std::uint32_t id = 0;          // 29 bits (11 for a standard frame)
    std::array<std::uint8_t, 8> data{};
    bool extended = true;          // false: an 11-bit frame of another node
    // The adapter reported a frame whose identifier or data it could not
    // read in full (a garbled line): it counts, but carries nothing usable.
    bool damaged = false;
    std::uint8_t length = 8;       // data bytes the frame carried (0 … 8)
};

inline constexpr std::uint32_t kExtendedIdMask = 0x1FFFFFFF;
