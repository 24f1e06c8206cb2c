#pragma once
#include <cstdint>

// What a 29-bit CAN identifier says on NMEA 2000: priority (bits 26–28), the
// extended data page (bit 25, never set by NMEA 2000), the data page (24),
// PDU format (16–23), PDU specific (8–15) and source address (0–7). Below
// PDU format 240 the PDU specific byte is a destination address and not part
// of the PGN.
struct N2kId {
    std::uint8_t priority = 0;
    std::uint32_t pgn = 0;          // data page included: 0 … 0x1FFFF
    std::uint8_t source = 0;
    std::uint8_t destination = 255; // 255 (everyone) for a PDU2 PGN
    bool extended_data_page = false;
};

N2kId decode_n2k_id(std::uint32_t id);
