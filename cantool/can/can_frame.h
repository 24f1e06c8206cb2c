#pragma once
#include <array>
#include <cstdint>

// One CAN frame as the bootloader protocol uses it: a 29-bit identifier and
// eight data bytes.
struct CanFrame {
    std::uint32_t id = 0;          // 29 bits (11 for a standard frame)
    std::array<std::uint8_t, 8> data{};
    bool extended = true;          // false: an 11-bit frame of another node
    // The adapter reported a frame whose identifier or data it could not
    // read in full (a garbled line): it counts, but carries nothing usable.
    bool damaged = false;
};

inline constexpr std::uint32_t kExtendedIdMask = 0x1FFFFFFF;
