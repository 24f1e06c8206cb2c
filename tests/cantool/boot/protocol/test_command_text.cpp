/*
 * Checks the text of bootloader commands and how it is split into converter lines. A command
 * starts with fourteen characters for address, code and count; a write adds its data and a check
 * byte. command_frame_lines then cuts the text into pieces of eight characters, one per frame, and
 * ends with a frame that tells the length.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "cantool/boot/protocol/command_text.h"
#include "cantool/link/converter_text.h"
#include "common/bytes.h"

namespace {

struct ReadTextCase {
    std::uint32_t address;
    std::uint8_t code;
    std::uint16_t count;
    const char* text;
};

class BootReadText : public ::testing::TestWithParam<ReadTextCase> {};

TEST_P(BootReadText, IsFourteenCharacters)
{
    const auto& c = GetParam();
    EXPECT_EQ(read_command_text(0, c.address, c.code, c.count), c.text);
}

// The count is in hex, unlike the decimal length frame: 64 bytes appear as 0040 and 16 as 0010.
INSTANTIATE_TEST_SUITE_P(Cases, BootReadText,
                         ::testing::Values(ReadTextCase{0, kCmdInBootQuery, 0, "00000000500000"},
                                           ReadTextCase{0, kCmdGoToApplication, 0, "00000000410000"},
                                           ReadTextCase{0x78000, kCmdReadMemory, 16, "00078000030010"},
                                           ReadTextCase{0x67800, kCmdReadMemory, 64, "00067800030040"},
                                           ReadTextCase{0x8040, kCmdReadMemory, 64, "00008040030040"}));

TEST(BootWriteText, BlockAt8040CarriesDataAndCheck)
{
    std::vector<std::uint8_t> data(64);
    std::iota(data.begin(), data.end(), std::uint8_t{0x10});
    const std::string text = write_command_text(0, 0x8040, kCmdWriteMemory, data);
    // 14 header characters, 128 for the 64 data bytes and 2 for the check.
    EXPECT_EQ(text.size(), 144u);
    EXPECT_EQ(text.substr(0, 14), "00008040020040");
    EXPECT_EQ(text.substr(14, 6), "101112");
    // The last data byte, 0x10 + 63 = 0x4F, stands at 14 + 2 * 63 = 140.
    EXPECT_EQ(text.substr(140, 2), "4F");
    std::uint8_t x = 0;
    // The check is the XOR of the data bytes alone; the header is not part of it.
    for (auto b : data) x ^= b;
    EXPECT_EQ(text.substr(142), hex_upper(x, 2));
}

TEST(BootWriteText, InternalDataOfFourBytes)
{
    const std::vector<std::uint8_t> word = {0x12, 0x34, 0x56, 0x78};
    // 12^34^56^78 = 08
    EXPECT_EQ(write_command_text(0, 0x78000, kCmdWriteInternal, word), "000780000B0004123456780" "8");
}

TEST(BootFrames, BlockWriteGoesOutAsEighteenFramesAndTheLengthFrame)
{
    std::vector<std::uint8_t> data(64, 0xAB);
    const std::string text = write_command_text(0, 0x8040, kCmdWriteMemory, data);
    const auto lines = command_frame_lines(text, text.size());
    ASSERT_EQ(lines.size(), 19u);
    for (std::size_t k = 0; k < 18; ++k) {
        EXPECT_EQ(lines[k].size(), 40u);
        // The identifier rises by the character offset, not by one, so it tells where the piece
        // belongs: frame 17 starts at character 136, hence 22055088.
        EXPECT_EQ(lines[k].substr(0, 20), "SEND_PACKET=" + hex_upper(0x22055000 + 8 * static_cast<std::uint32_t>(k), 8));
        EXPECT_EQ(unpack_chars(lines[k].substr(20, 16)), text.substr(8 * k, 8)) << k;
    }
    EXPECT_EQ(lines[17].substr(12, 8), "22055088");
    // The length travels under an identifier of its own, after the data frames.
    EXPECT_EQ(lines[18], frame_line(0x220559FE, pack_chars("14400000")));
}

TEST(BootFrames, FourteenCharactersFillTheLastFrameWithZeros)
{
    const auto lines = command_frame_lines("00078000030010", 14);
    // Eight characters, then six with two zeros added, then the length. The length stays 14, so
    // the filling is not counted as part of the command.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(unpack_chars(lines[0].substr(20, 16)), "00078000");
    EXPECT_EQ(unpack_chars(lines[1].substr(20, 16)), "03001000");
    EXPECT_EQ(unpack_chars(lines[2].substr(20, 16)), "01400000");
}

struct LengthCase {
    std::size_t n;
    const char* text;
};

class BootLengthText : public ::testing::TestWithParam<LengthCase> {};

TEST_P(BootLengthText, HundredsTensUnitsThenZeros)
{
    EXPECT_EQ(length_text(GetParam().n), GetParam().text);
}

// Three decimal digits with leading zeros, then five zeros to fill the frame: 14 becomes 014 and
// 00000. 999 is the largest value three digits can hold.
INSTANTIATE_TEST_SUITE_P(Cases, BootLengthText,
                         ::testing::Values(LengthCase{14, "01400000"}, LengthCase{144, "14400000"},
                                           LengthCase{24, "02400000"}, LengthCase{0, "00000000"},
                                           LengthCase{999, "99900000"}));

} // namespace
