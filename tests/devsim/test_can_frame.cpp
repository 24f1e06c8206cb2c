/*
 * Checks the conversions between eight-character text, frame data and hex digits, with expected
 * values written out by hand. Packing reverses each half of the text, so "0140" becomes 30 34 31
 * 30.
 */
#include "devsim/can_frame.h"

#include <gtest/gtest.h>

namespace {

struct PackCase {
    const char* text;
    const char* digits;
};

class PackingTable : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackingTable, PacksAndUnpacksBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ(devsim::data_digits(devsim::pack_text(c.text)), c.digits);
    std::array<std::uint8_t, 8> data{};
    ASSERT_TRUE(devsim::parse_data_digits(c.digits, data));
    EXPECT_EQ(devsim::unpack_text(data), c.text);
}

// "ABCDEFGH" is the one example with eight different characters, so it alone pins down where every
// character goes.
INSTANTIATE_TEST_SUITE_P(Examples, PackingTable,
                         ::testing::Values(PackCase{"01400000", "3034313030303030"},
                                           PackCase{"14400000", "3034343130303030"},
                                           PackCase{"00008040", "3030303030343038"},
                                           PackCase{"O.K.0000", "2E4B2E4F30303030"},
                                           PackCase{"ABCDEFGH", "4443424148474645"}));

TEST(HexText, ParsesOnlyUpperCaseDigitsOfTheGivenWidth)
{
    std::uint32_t v = 0;
    EXPECT_TRUE(devsim::parse_hex_upper("000F4240", v));
    EXPECT_EQ(v, 1000000u);
    EXPECT_TRUE(devsim::parse_hex_upper("FFFFFFFF", v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // In order: empty, lower case, a letter beyond F, nine digits, which do not fit 32 bits, and a
    // leading space or sign, which the standard strtoul would accept.
    for (const char* bad : {"", "000f4240", "12G4", "123456789", " 1", "+1"})
        EXPECT_FALSE(devsim::parse_hex_upper(bad, v)) << bad;
    std::array<std::uint8_t, 8> data{};
    EXPECT_FALSE(devsim::parse_data_digits("303431303030303", data));   // 15 digits
    EXPECT_FALSE(devsim::parse_data_digits("303431303030303g", data));  // not hex
    EXPECT_EQ(devsim::hex_upper(0x3D090, 8), "0003D090");
    EXPECT_EQ(devsim::hex_upper(0xAB, 2), "AB");
}

} // namespace
