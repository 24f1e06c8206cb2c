#pragma once
#include "devsim/can_frame.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace devsim {

// The exact length of a data frame on the wire. Frames whose identifier has
// bit 29 set (the converter's notation) are 29-bit frames; others are 11-bit
// frames of the identifier's low 11 bits. Every frame carries 8 data bytes.
//
// 29-bit frame: SOF, 11 identifier bits, SRR, IDE, 18 identifier bits, RTR,
// r1, r0, 4 DLC bits, data, 15 CRC bits -- the stuffed region -- then CRC
// delimiter, ACK slot, ACK delimiter, 7 EOF bits and 3 bits of interframe
// space. An 11-bit frame has RTR, IDE, r0 after its identifier instead.
// After five equal bits in the stuffed region the sender inserts one of the
// opposite value, which counts towards the next run (a stuff bit after the
// last CRC bit is sent too).
struct FrameBits {
    unsigned stuff_bits = 0;
    unsigned total = 0; // from SOF to the end of the interframe space
};

constexpr unsigned kBitsAfterCrc = 1 + 1 + 1 + 7 + 3;

bool is_extended(std::uint32_t id);

// SOF up to the last data bit, as sent before stuffing; the CRC covers these.
std::vector<bool> frame_bits_before_crc(const CanFrame& frame);

// CRC-15 of the CAN bus (x^15 + x^14 + x^10 + x^8 + x^7 + x^4 + x^3 + 1, start 0).
std::uint16_t can_crc15(const std::vector<bool>& bits);

// Stuff bits the sender inserts into this bit sequence.
unsigned stuff_bit_count(const std::vector<bool>& bits);

FrameBits frame_bits(const CanFrame& frame);

// How long the frame holds the bus at bit_rate (bit/s), interframe space included.
std::chrono::nanoseconds frame_time(const CanFrame& frame, std::uint32_t bit_rate);

// bits at bit_rate, rounded up to whole nanoseconds.
std::chrono::nanoseconds bit_time(std::uint64_t bits, std::uint32_t bit_rate);

} // namespace devsim
