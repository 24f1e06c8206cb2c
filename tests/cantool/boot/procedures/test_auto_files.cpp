/*
 * Pins the names given to read-back images and the texts and colours of the status lines. A time
 * stamp is turned into digits, and the naming functions put those digits into a file name in the
 * image's own folder. The status tests feed line and code pairs, including codes out of range, to
 * the text lookup.
 */
#include "cantool/boot/procedures/read_back_names.h"
#include "cantool/boot/command/status_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(AutoReadBackNames, StampHasNoLeadingZeros)
{
    // The fields are joined without padding: 2016, 12, 9, 12, 6, 33, 45. The length therefore
    // varies, and a stamp cannot be cut back into its fields by position.
    EXPECT_EQ(time_stamp({2016, 12, 9, 12, 6, 33, 45}), "20161291263345");
    EXPECT_EQ(time_stamp({2026, 1, 2, 0, 0, 0, 0}), "2026120000");
    EXPECT_EQ(time_stamp({2026, 11, 30, 23, 59, 59, 999}), "20261130235959999");
}

TEST(AutoReadBackNames, LieBesideTheImages)
{
    // The firmware name replaces the image's file name, whereas the project name is added after
    // the complete one, extension included.
    EXPECT_EQ(firmware_read_back_name("/w s/MASTER/sim40918.sim", "123"), fs::path("/w s/MASTER/USB123.b79"));
    EXPECT_EQ(project_read_back_name("/w/PROJECTS/P1/bin/bank.bin", "123"),
              fs::path("/w/PROJECTS/P1/bin/bank.binParGen_123.b79"));
}

TEST(AutoReadBackNames, ManualImageFoundInMasterOfAnyCase)
{
    TempDir dir;
    fs::create_directory(dir / "MASTER");
    spit(dir / "MASTER" / "SIM40918.SIM", "x");
    EXPECT_EQ(manual_firmware_image(dir.path()), dir / "MASTER" / "SIM40918.SIM");
    // The stamp 7 follows sim40918 directly. The name is in lower case even though the image on
    // disk is in upper case.
    EXPECT_EQ(manual_firmware_read_back_name(dir.path(), "7"), dir / "MASTER" / "sim409187.b79");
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
    // Rows without a text hold Black as a filler, so their colour is not compared.
    if (*c.text) EXPECT_EQ(t.colour, c.colour);
}

using L = StatusLine;
using C = StatusColour;
// A code has a meaning only together with its line: 1 is OK for Init but Waiting for Firm, and
// PROTECTION is 8 for Firm but 9 for Proj. Unknown codes, negative ones too, give an empty text.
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
    // Indexes just outside the named range, 0 and 12, and a negative one give an empty name.
    const std::vector<std::pair<int, std::string>> table = {
        {0, ""}, {1, "5 Kbit/s"}, {2, "10 Kbit/s"}, {5, "62.5 Kbit/s"}, {7, "125 Kbit/s"},
        {8, "250 Kbit/s"}, {11, "1 Mbit/s"}, {12, ""}, {-1, ""}};
    for (const auto& [index, name] : table) EXPECT_EQ(STR_Baudrate(index), name) << index;
}

} // namespace
