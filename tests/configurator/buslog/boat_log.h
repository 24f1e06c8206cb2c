#pragma once
#include "bus_log_writer.h"

// A small boat's bus, as the tests' generator writes it.

inline std::vector<std::uint8_t> le16(unsigned v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }

inline std::vector<std::uint8_t> cog_sog(unsigned sid)
{
    std::vector<std::uint8_t> b{static_cast<std::uint8_t>(sid), 0xFC}; // reference True, reserved bits set
    for (auto x : le16(12345)) b.push_back(x); // COG 1.2345 rad
    for (auto x : le16(623)) b.push_back(x);   // SOG 6.23 m/s
    b.push_back(0xFF);
    b.push_back(0xFF);
    return b;
}

inline std::vector<std::uint8_t> pattern(std::size_t length, unsigned seed)
{
    std::vector<std::uint8_t> b(length);
    for (std::size_t i = 0; i < length; ++i) b[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return b;
}

inline std::vector<std::uint8_t> name_bytes(std::uint64_t name)
{
    std::vector<std::uint8_t> b;
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(name >> (8 * i)));
    return b;
}

constexpr std::uint64_t kNameA = 0xC0320C0021A00005ull, kNameB = 0xC0328200E2C00017ull;

// A small boat: a GPS (3) and a compass (5) at their rates, two more GPS
// receivers (7, 9), an AIS (11) whose second message loses its last frame,
// and a receiver that moves from address 7 to 8.
inline BusLogWriter boat()
{
    BusLogWriter w;
    w.add({0.0, 6, 60928, 3, 255, name_bytes(kNameA)});
    w.add({0.0, 6, 60928, 7, 255, name_bytes(kNameB)});
    for (unsigned i = 0; i < 40; ++i) w.add({0.250 * i + 0.010, 2, 129026, 3, 255, cog_sog(i)});
    for (unsigned i = 0; i < 100; ++i) w.add({0.100 * i + 0.020, 2, 127250, 5, 255, pattern(8, i)});
    for (unsigned i = 0; i < 10; ++i) {
        // Sources 3 and 7 send the same fast-packet PGN at the same moments: their frames interleave.
        w.add({1.0 * i + 0.300, 3, 129029, 3, 255, pattern(43, i), true});
        w.add({1.0 * i + 0.300, 3, 129029, 7, 255, pattern(43, i + 100), true});
    }
    for (unsigned i = 0; i < 5; ++i) w.add({1.0 * i + 0.600, 3, 129029, 9, 255, pattern(43, i + 200), true, true});
    for (unsigned i = 0; i < 3; ++i) w.add({2.0 * i + 0.700, 4, 129038, 11, 255, pattern(28, i), true, false, i == 1});
    w.add({5.0, 6, 60928, 8, 255, name_bytes(kNameB)});
    return w;
}

