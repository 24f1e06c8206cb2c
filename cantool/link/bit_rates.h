#pragma once
#include <array>
#include <cstdint>

// The CAN bit rates by their index in the bit-rate selectors of both
// programs: what the converter is told, the selector's text and the name in
// results. One table for the converter's lines, the status texts and the windows.
struct BitRateEntry {
    std::uint32_t rate;   // sent as "BAUDRATE_CAN="
    const char* selector; // the selector's item
    const char* name;     // STR_Baudrate
};

// Index 0 is "Search Baudrate" (250000 is sent for it; the search tries 3 to 11).
const std::array<BitRateEntry, 12>& bit_rate_table();
