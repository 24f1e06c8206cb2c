/*
 * Checks the text exchanged with the converter: eight characters packed into sixteen hex digits
 * and back, the rate and set-up lines, the frame line and the hex helpers. The functions are
 * called directly with fixed input, so no port or clock is needed.
 */
#include <gtest/gtest.h>

#include "cantool/link/converter_text.h"
#include "common/bytes.h"

namespace {

struct PackCase {
    const char* text;
    // Each group of four characters is written back to front as hex codes: ABCDEFGH is sent as
    // DCBA HGFE, giving 44434241 48474645.
    const char* packed;
};

class LinkPacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(LinkPacking, PacksAndUnpacksBothWays)
{
    const PackCase& c = GetParam();
    EXPECT_EQ(pack_chars(c.text), c.packed);
    const auto back = unpack_chars(c.packed);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.text);
}

INSTANTIATE_TEST_SUITE_P(Link, LinkPacking,
                         ::testing::Values(PackCase{"01400000", "3034313030303030"},
                                           PackCase{"ABCDEFGH", "4443424148474645"},
                                           PackCase{"0000O.K.", "303030302E4B2E4F"},
                                           PackCase{"00000000", "3030303030303030"}));

TEST(LinkPacking, ShortTextIsFilledWithZeroCharacters)
{
    // The filling goes on the right: 014 counts as 01400000, not as 00000014.
    EXPECT_EQ(pack_chars("014"), pack_chars("01400000"));
}

TEST(LinkPacking, UnpackRefusesShortOrNonHexFields)
{
    EXPECT_FALSE(unpack_chars("303431303030303").has_value()); // 15 digits
    // Sixteen characters long, like the next one, so only the G and the space can cause the
    // refusal.
    EXPECT_FALSE(unpack_chars("30343130303030G0").has_value());
    EXPECT_FALSE(unpack_chars("3034 13030303030").has_value());
    EXPECT_TRUE(unpack_chars("3034313030303030XYZ").has_value()); // only the first 16 count
    EXPECT_EQ(*unpack_chars("2e4b2e4f30303030"), "O.K.0000");      // lower case digits are hex too
}

struct RateCase {
    int index;
    const char* line;
};

class LinkBaudTable : public ::testing::TestWithParam<RateCase> {};

TEST_P(LinkBaudTable, SendsTheRateOfTheIndex)
{
    EXPECT_EQ(baudrate_line(baud_rate_for_index(GetParam().index)), GetParam().line);
}

// Indexes 1 to 11 run from 5000 (0x1388) to 1000000 (0xF4240). 0, 12 and -1 lie outside and get
// 250000 (0x3D090), the same as index 8.
INSTANTIATE_TEST_SUITE_P(
    Link, LinkBaudTable,
    ::testing::Values(RateCase{0, "BAUDRATE_CAN=0003D090"}, RateCase{1, "BAUDRATE_CAN=00001388"},
                      RateCase{2, "BAUDRATE_CAN=00002710"}, RateCase{3, "BAUDRATE_CAN=00004E20"},
                      RateCase{4, "BAUDRATE_CAN=0000C350"}, RateCase{5, "BAUDRATE_CAN=0000F424"},
                      RateCase{6, "BAUDRATE_CAN=000186A0"}, RateCase{7, "BAUDRATE_CAN=0001E848"},
                      RateCase{8, "BAUDRATE_CAN=0003D090"}, RateCase{9, "BAUDRATE_CAN=0007A120"},
                      RateCase{10, "BAUDRATE_CAN=000C3500"}, RateCase{11, "BAUDRATE_CAN=000F4240"},
                      RateCase{12, "BAUDRATE_CAN=0003D090"}, RateCase{-1, "BAUDRATE_CAN=0003D090"}));

TEST(LinkSetupLines, IndexEightSendsTheSixLinesInOrder)
{
    const auto lines = converter_setup_lines(8);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "DISABLE BIN MODE");
    EXPECT_EQ(lines[1], "DISABLE INFO MESSAGE");
    EXPECT_EQ(lines[2], "BAUDRATE_CAN=0003D090");
    EXPECT_EQ(lines[3], "ENABLE CAN RXTX");
    // 520 is the 8 characters of MAPPA29= plus 512 hex digits; after the first eight, 01000000,
    // the other 504 must all be F.
    EXPECT_EQ(lines[4].size(), 520u);
    EXPECT_EQ(lines[4].substr(0, 16), "MAPPA29=01000000");
    EXPECT_EQ(lines[4].find_first_not_of('F', 16), std::string::npos);
    EXPECT_EQ(lines[5].size(), 520u);
    EXPECT_EQ(lines[5].substr(0, 8), "MAPPA11=");
    EXPECT_EQ(lines[5].find_first_not_of('0', 8), std::string::npos);
    for (const auto& l : lines) EXPECT_LE(l.size(), kMaxLineChars);
}

TEST(LinkFrameLine, IsFortyBytesInTheConverterLayout)
{
    const std::string line = frame_line(0x220559FF, "032B2D38859D8D06");
    EXPECT_EQ(line, "SEND_PACKET=220559FF032B2D38859D8D0608\r\n");
    // SEND_PACKET= takes 12 characters, the id 8, the data 16, the closing 08 two and CR LF two.
    EXPECT_EQ(line.size(), 40u);
    EXPECT_EQ(frame_line(0x2FFFFFFF, "0000000000000000").substr(12, 8), "2FFFFFFF");
}

TEST(LinkHex, FixedWidthUpperCaseDigits)
{
    EXPECT_EQ(hex_upper(0x8040, 6), "008040");
    EXPECT_EQ(hex_upper(0xAB, 2), "AB");
    // Digits that do not fit are dropped at the front: 0x12345 in four digits leaves 2345.
    EXPECT_EQ(hex_upper(0x12345, 4), "2345");
    EXPECT_EQ(hex_byte('f', 'F'), std::optional<std::uint8_t>(0xFF));
    EXPECT_FALSE(hex_byte('g', '0').has_value());
}

} // namespace
