#include "devsim/can_bus.h"
#include "devsim/frame_bits.h"

#include <gtest/gtest.h>

#include <random>

using devsim::CanFrame;

namespace {

using devsim::frame_bits;

std::vector<bool> bits_of(const std::string& ones_and_zeros)
{
    std::vector<bool> bits;
    for (char c : ones_and_zeros) bits.push_back(c == '1');
    return bits;
}

TEST(FrameBits, CrcIsTheBusCrc15)
{
    // The catalogue's check value of CRC-15/CAN: "123456789" gives 059E.
    std::vector<bool> bits;
    for (char c : std::string("123456789"))
        for (int i = 7; i >= 0; --i) bits.push_back(((static_cast<unsigned>(c) >> i) & 1u) != 0);
    EXPECT_EQ(devsim::can_crc15(bits), 0x059E);
    EXPECT_EQ(devsim::can_crc15(bits_of("0000000000000000000")), 0);
}

struct StuffCase {
    const char* bits;
    unsigned stuffed;
};

class StuffBits : public ::testing::TestWithParam<StuffCase> {};

TEST_P(StuffBits, AfterFiveEqualBitsOneOfTheOtherValueCountingTowardsTheNextRun)
{
    EXPECT_EQ(devsim::stuff_bit_count(bits_of(GetParam().bits)), GetParam().stuffed) << GetParam().bits;
}

INSTANTIATE_TEST_SUITE_P(Runs, StuffBits,
                         ::testing::Values(StuffCase{"0000", 0}, StuffCase{"00000", 1}, StuffCase{"0000001111", 1},
                                           // the stuffed 1 and four more make five ones
                                           StuffCase{"000001111", 2}, StuffCase{"1111100000", 2},
                                           StuffCase{"0000000000", 2}, StuffCase{"0101010101", 0},
                                           StuffCase{"00001000010000", 0}, StuffCase{"", 0}));

struct FrameCase {
    std::uint32_t id;
    std::array<std::uint8_t, 8> data;
    unsigned stuff_bits;
    unsigned total;
};

class KnownFrames : public ::testing::TestWithParam<FrameCase> {};

// Totals from SOF to the end of the interframe space. Without stuffing a
// 29-bit frame of 8 bytes has 131 bits, an 11-bit one 111.
TEST_P(KnownFrames, HaveTheirExactBitCount)
{
    const auto& c = GetParam();
    const auto bits = frame_bits(CanFrame{c.id, c.data});
    EXPECT_EQ(bits.stuff_bits, c.stuff_bits);
    EXPECT_EQ(bits.total, c.total);
    EXPECT_EQ(devsim::frame_time(CanFrame{c.id, c.data}, 1000000), std::chrono::microseconds(c.total));
    EXPECT_EQ(devsim::frame_time(CanFrame{c.id, c.data}, 250000), std::chrono::microseconds(4 * c.total));
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownFrames,
    ::testing::Values(
        FrameCase{0x220559FF, devsim::pack_text("O.K.0000"), 7, 138},  // a write's answer
        FrameCase{0x220559FE, devsim::pack_text("14400000"), 9, 140},  // a block write's length frame
        FrameCase{0x22055000, devsim::pack_text("00008040"), 11, 142}, // its first data frame
        FrameCase{0x220559FF, devsim::kBootRequestData, 5, 136},       // the boot request
        FrameCase{0x220559FF, devsim::pack_text("BOOT0001"), 5, 136},
        FrameCase{0x20000000, {}, 19, 150},                             // 29-bit, all zero
        FrameCase{0x3FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 18, 149},
        FrameCase{0x00000000, {}, 16, 127},                             // 11-bit, all zero
        FrameCase{0x000007FF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 15, 126},
        FrameCase{0x00000123, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, 1, 112}));

TEST(FrameBits, EveryFrameOfABlockTransferLiesWithinTheBoundsOfStuffing)
{
    // At most one stuff bit per four bits after the first: 29 for the 118
    // bits of a 29-bit frame's stuffed region.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        CanFrame frame{0x22055000u + 8u * static_cast<std::uint32_t>(i % 19), {}};
        for (auto& b : frame.data) b = static_cast<std::uint8_t>("0123456789ABCDEF"[random() % 16]);
        const auto bits = frame_bits(frame);
        EXPECT_GE(bits.total, 131u);
        EXPECT_LE(bits.total, 160u);
        EXPECT_EQ(bits.total, 131u + bits.stuff_bits);
    }
}

TEST(FrameBits, TimesRoundUpToWholeNanoseconds)
{
    EXPECT_EQ(devsim::bit_time(10, 3000000), std::chrono::nanoseconds(3334));
    EXPECT_EQ(devsim::bit_time(30, 3000000), std::chrono::nanoseconds(10000));
    EXPECT_EQ(devsim::bit_time(131, 800000), std::chrono::nanoseconds(163750));
}

TEST(Arbitration, LowerIdentifierWinsAndAnElevenBitFrameBeatsItsTwentyNineBitTwin)
{
    using devsim::arbitration_key;
    EXPECT_LT(arbitration_key(0x22055000), arbitration_key(0x220559FE));
    EXPECT_LT(arbitration_key(0x220559FE), arbitration_key(0x220559FF));
    // 0x123 as an 11-bit identifier against a 29-bit one starting with the same 11 bits.
    EXPECT_LT(arbitration_key(0x123), arbitration_key(0x20000000u | (0x123u << 18)));
    EXPECT_LT(arbitration_key(0x20000000u | (0x122u << 18) | 0x3FFFF), arbitration_key(0x123));
}

} // namespace
