/*
 * Pins down the helpers that name read-back files, compare an image with its read-back, and turn
 * status codes and baud rate indexes into display text. The name tests work on fixed paths or on a
 * temporary directory, so nothing outside it is touched. The comparison tests write both files,
 * call Confronta_File once, then look at the disk, because that call also deletes the read-back.
 * The status tests are plain table lookups, with codes outside the known ranges included.
 */
#include "cantool/boot/compare_file.h"
#include "cantool/boot/read_back_names.h"
#include "cantool/boot/status_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The seven fields are joined as plain decimal numbers without padding: 2016, 12, 9, 12, 6, 33, 45
// gives 2016|12|9|12|6|33|45. The length therefore varies, here from 10 digits to 17, and stamps
// cannot be cut back into fields by position.
TEST(AutoReadBackNames, StampHasNoLeadingZeros)
{
    EXPECT_EQ(time_stamp({2016, 12, 9, 12, 6, 33, 45}), "20161291263345");
    EXPECT_EQ(time_stamp({2026, 1, 2, 0, 0, 0, 0}), "2026120000");
    EXPECT_EQ(time_stamp({2026, 11, 30, 23, 59, 59, 999}), "20261130235959999");
}

TEST(AutoReadBackNames, LieBesideTheImages)
{
    // Only the directory of the firmware image survives; its file name is replaced by USB, the
    // stamp and .b79.
    EXPECT_EQ(firmware_read_back_name("/w s/MASTER/sim40918.sim", "123"), fs::path("/w s/MASTER/USB123.b79"));
    // The project name keeps the whole image name, extension included, and appends ParGen_, the
    // stamp and .b79 to it.
    EXPECT_EQ(project_read_back_name("/w/PROJECTS/P1/bin/bank.bin", "123"),
              fs::path("/w/PROJECTS/P1/bin/bank.binParGen_123.b79"));
}

TEST(AutoReadBackNames, ManualImageFoundInMasterOfAnyCase)
{
    TempDir dir;
    fs::create_directory(dir / "MASTER");
    // The file is upper case so that a lookup by exact lower-case name would miss it on a
    // case-sensitive file system. The path returned must carry the spelling found on disk.
    spit(dir / "MASTER" / "SIM40918.SIM", "x");
    EXPECT_EQ(manual_firmware_image(dir.path()), dir / "MASTER" / "SIM40918.SIM");
    // The read-back does not take over the upper case of the image, and the stamp follows
    // directly: sim40918 and 7 become sim409187.
    EXPECT_EQ(manual_firmware_read_back_name(dir.path(), "7"), dir / "MASTER" / "sim409187.b79");
}

// One row of the comparison table. The name becomes part of the test name, so it must be unique
// and alphanumeric; read_back is ignored when read_back_exists is false.
struct CompareCase {
    const char* name;
    std::string image;
    std::string read_back;
    bool read_back_exists;
    bool same;
};

class AutoCompareFile : public ::testing::TestWithParam<CompareCase> {};

TEST_P(AutoCompareFile, ComparesImageLengthAndDeletesReadBack)
{
    const auto& c = GetParam();
    TempDir dir;
    spit(dir / "image.bin", c.image);
    // An absent read-back is a different case from an empty one, so the file is not created at
    // all.
    if (c.read_back_exists) spit(dir / "back.b79", c.read_back);
    EXPECT_EQ(Confronta_File(dir / "image.bin", dir / "back.b79"), c.same);
    // Holds for every row, equal or not: a read-back can be compared only once.
    EXPECT_FALSE(fs::exists(dir / "back.b79"));
    EXPECT_EQ(slurp(dir / "image.bin"), c.image);
}

// The step of 7 is odd, so the byte values repeat only after 256 positions. Data shifted by a
// smaller distance would not match by chance.
std::string pattern(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

// Changes one bit and keeps the length, so only the content can make the comparison fail. The
// index must lie inside the string; flipped(pattern(4096), 0) turns the first byte from 3 into 2.
std::string flipped(std::string s, std::size_t at)
{
    s[at] = static_cast<char>(s[at] ^ 0x01);
    return s;
}

// The image length decides how much has to match: 1001 bytes padded with 23 zeros to 1024 still
// count as the same, while 299 bytes read back for 300 do not. An empty image leaves nothing to
// compare, so it equals even a 64-byte read-back.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoCompareFile,
    ::testing::Values(
        CompareCase{"Equal", pattern(4096), pattern(4096), true, true},
        CompareCase{"ReadBackPaddedToBlocks", pattern(4096), pattern(4096) + std::string(64, '\0'), true, true},
        CompareCase{"OddSizeAcrossChunks", pattern(1001), pattern(1001) + std::string(23, '\0'), true, true},
        CompareCase{"DiffersInFirstChunk", pattern(4096), flipped(pattern(4096), 0), true, false},
        CompareCase{"DiffersInLastByte", pattern(1001), flipped(pattern(1001), 1000), true, false},
        CompareCase{"ReadBackShort", pattern(300), pattern(299), true, false},
        CompareCase{"ReadBackMissing", pattern(10), "", false, false},
        CompareCase{"EmptyImage", "", std::string(64, '\0'), true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test, since the table's test body always writes the image first.
TEST(AutoCompareFile, MissingImageCountsAsDifferentAndStillDeletes)
{
    TempDir dir;
    spit(dir / "back.b79", "abc");
    EXPECT_FALSE(Confronta_File(dir / "none.bin", dir / "back.b79"));
    EXPECT_FALSE(fs::exists(dir / "back.b79"));
}

struct StatusCase {
    StatusLine line;
    int code;
    const char* text;
    StatusColour colour;
};

class AutoStatusLines : public ::testing::TestWithParam<StatusCase> {};

TEST_P(AutoStatusLines, TextAndColour)
{
    const auto& c = GetParam();
    const StatusText t = status_text(c.line, c.code);
    EXPECT_EQ(t.text, c.text);
    // Where the expected text is empty the colour in the row is only a filler and is not checked.
    if (*c.text) EXPECT_EQ(t.colour, c.colour);
}

using L = StatusLine;
using C = StatusColour;
// The same code can mean different things on different lines: 8 is PROTECTION for Firm but has no
// text for Proj, where PROTECTION is 9. Codes just past the end of each line's range give an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoStatusLines,
    ::testing::Values(
        StatusCase{L::Init, 0, "Waiting...", C::Black}, StatusCase{L::Init, 1, "OK", C::Lime},
        StatusCase{L::Init, 2, "Device Not Found", C::Red}, StatusCase{L::Init, 3, "PROTECTION", C::Red},
        StatusCase{L::Init, 4, "", C::Black}, StatusCase{L::Init, -1, "", C::Black},
        StatusCase{L::Firm, 0, "Not Used", C::Grey}, StatusCase{L::Firm, 1, "Waiting...", C::Black},
        StatusCase{L::Firm, 2, "OK", C::Lime}, StatusCase{L::Firm, 3, "Write in Progress...", C::Green},
        StatusCase{L::Firm, 4, "Read in Progress...", C::Blue}, StatusCase{L::Firm, 5, "Error", C::Red},
        StatusCase{L::Firm, 6, "Error After Read", C::Red},
        StatusCase{L::Firm, 7, "File Firmware not found", C::Red}, StatusCase{L::Firm, 8, "PROTECTION", C::Red},
        StatusCase{L::Firm, 9, "", C::Black}, StatusCase{L::Proj, 0, "Not Used", C::Grey},
        StatusCase{L::Proj, 6, "Error After Read", C::Red}, StatusCase{L::Proj, 7, "File Project not found", C::Red},
        StatusCase{L::Proj, 8, "", C::Black}, StatusCase{L::Proj, 9, "PROTECTION", C::Red},
        StatusCase{L::Proj, 10, "", C::Black}));

TEST(AutoStatusLines, BaudrateNames)
{
    // Indexes 0 and 12 sit just outside the named range of 1 to 11 and, like -1, must give an
    // empty name.
    const std::vector<std::pair<int, std::string>> table = {
        {0, ""}, {1, "5 Kbit/s"}, {2, "10 Kbit/s"}, {5, "62.5 Kbit/s"}, {7, "125 Kbit/s"},
        {8, "250 Kbit/s"}, {11, "1 Mbit/s"}, {12, ""}, {-1, ""}};
    for (const auto& [index, name] : table) EXPECT_EQ(STR_Baudrate(index), name) << index;
}

} // namespace
