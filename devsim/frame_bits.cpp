/*
 * Computes how many bits a CAN frame takes on the wire and how long they last. frame_time relies
 * on frame_bits, which lays out the bits before the CRC, appends the CRC, counts the stuff bits
 * over both and adds the fixed tail.
 */
#include "devsim/frame_bits.h"

namespace devsim {

namespace {
constexpr std::uint32_t kExtendedFlag = 0x20000000;
constexpr std::uint16_t kCrcPolynomial = 0x4599;

void append(std::vector<bool>& bits, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1u) != 0);
}
} // namespace

bool is_extended(std::uint32_t id)
{
    return (id & kExtendedFlag) != 0;
}

std::vector<bool> frame_bits_before_crc(const CanFrame& frame)
{
    std::vector<bool> bits;
    // 103 is the longer, 29-bit layout: 1 + 11 + 2 + 18 + 3 + 4 + 64 bits.
    bits.reserve(103);
    bits.push_back(false); // SOF
    if (is_extended(frame.id)) {
        const std::uint32_t id = frame.id & 0x1FFFFFFF;
        append(bits, id >> 18, 11);
        append(bits, 0b11, 2); // SRR, IDE: recessive
        append(bits, id & 0x3FFFF, 18);
        append(bits, 0, 3); // RTR, r1, r0
    } else {
        append(bits, frame.id & 0x7FF, 11);
        append(bits, 0, 3); // RTR, IDE, r0
    }
    append(bits, static_cast<std::uint32_t>(frame.data.size()), 4);
    for (std::uint8_t byte : frame.data) append(bits, byte, 8);
    return bits;
}

std::uint16_t can_crc15(const std::vector<bool>& bits)
{
    std::uint16_t crc = 0;
    for (bool bit : bits) {
        // The bit about to leave the top of the 15-bit register is compared with the incoming one;
        // != on two bools serves as XOR.
        const bool feedback = bit != (((crc >> 14) & 1u) != 0);
        crc = static_cast<std::uint16_t>((crc << 1) & 0x7FFF);
        if (feedback) crc ^= kCrcPolynomial;
    }
    return crc;
}

unsigned stuff_bit_count(const std::vector<bool>& bits)
{
    unsigned stuffed = 0;
    unsigned run = 0;
    bool last = false;
    for (bool bit : bits) {
        if (run > 0 && bit == last) {
            ++run;
        } else {
            last = bit;
            run = 1;
        }
        if (run == 5) { // the inserted bit of the opposite value starts the next run
            // 000001111 costs two stuff bits: the 1 inserted after the five zeros joins the four
            // ones to make another run of five.
            ++stuffed;
            last = !bit;
            run = 1;
        }
    }
    return stuffed;
}

FrameBits frame_bits(const CanFrame& frame)
{
    std::vector<bool> region = frame_bits_before_crc(frame);
    append(region, can_crc15(region), 15);
    FrameBits out;
    out.stuff_bits = stuff_bit_count(region);
    out.total = static_cast<unsigned>(region.size()) + out.stuff_bits + kBitsAfterCrc;
    return out;
}

std::chrono::nanoseconds bit_time(std::uint64_t bits, std::uint32_t bit_rate)
{
    constexpr std::uint64_t kNsPerSecond = 1000000000;
    if (bit_rate == 0) return std::chrono::nanoseconds(0);
    // Adding bit_rate - 1 rounds up: one bit at 3000000 bit/s gives 334 ns, not 333. The product
    // fits 64 bits up to about 18 billion bits.
    return std::chrono::nanoseconds((bits * kNsPerSecond + bit_rate - 1) / bit_rate);
}

std::chrono::nanoseconds frame_time(const CanFrame& frame, std::uint32_t bit_rate)
{
    return bit_time(frame_bits(frame).total, bit_rate);
}

} // namespace devsim
