/*
 * Checks little-endian loads and stores and the hex helpers against fixed values and the edges of
 * their input ranges. Each test builds its own data, so order does not matter.
 */
#include "common/bytes.h"
#include "common/hex_digits.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Bytes, LittleEndianRoundTrip)
{
    std::string image(8, '\0');
    store_le32(image, 0, 0x67800u);
    store_le16(image, 4, 0xBEEF);
    // The explicit length keeps the literal's zero bytes, which would otherwise end the string at
    // once.
    EXPECT_EQ(image.substr(0, 6), std::string("\x00\x78\x06\x00\xEF\xBE", 6));
    EXPECT_EQ(load_le32(image, 0), 0x67800u);
    EXPECT_EQ(load_le16(image, 4), 0xBEEF);

    std::uint8_t raw[4];
    store_le32(raw, 0xFFFFFFFEu);
    EXPECT_EQ(raw[0], 0xFE);
    EXPECT_EQ(load_le32(raw), 0xFFFFFFFEu);
}

TEST(Bytes, OffsetsOutsideTheDataAreRefused)
{
    std::string image(6, '\0');
    EXPECT_THROW(store_le32(image, 3, 1), std::out_of_range);
    EXPECT_THROW(load_le16(image, 5), std::out_of_range);
    // npos + 4 wraps round to 3, so a bounds check that adds first would accept this offset.
    EXPECT_THROW(load_le32(image, std::string::npos), std::out_of_range);
    EXPECT_NO_THROW(load_le16(image, 4));
}

TEST(Bytes, HexDigitsAreUpperCaseAndZeroFilled)
{
    EXPECT_EQ(hex_upper(0x0B5A, 4), "0B5A");
    EXPECT_EQ(hex_upper(0x3F, 2), "3F");
    // Digits beyond the width are dropped from the top.
    EXPECT_EQ(hex_upper(0x1AB, 2), "AB");
    EXPECT_EQ(hex_upper(0, 3), "000");
    EXPECT_EQ(hex_upper(0xDEADBEEF, 8), "DEADBEEF");
}

TEST(Bytes, HexDigitsReadInEitherCaseAndNothingBesideThem)
{
    // The rejected punctuation and G/g border the valid ranges; '\xB0' is negative where char is
    // signed.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                                          {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1},
                                          {' ', -1}, {'\0', -1}, {'\xB0', -1}};
    for (const auto& [c, value] : cases) EXPECT_EQ(hex_digit_value(c), value) << int(c);
    EXPECT_EQ(hex_byte('c', 'A'), std::optional<std::uint8_t>(0xCA));
    EXPECT_FALSE(hex_byte('0', 'x').has_value());
}

} // namespace
