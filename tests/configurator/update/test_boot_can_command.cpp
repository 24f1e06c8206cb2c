/*
 * Checks how the update window's choices become an argument list for the update program and how
 * that list is shown as one line of text. The list always begins with eight items in fixed
 * positions, and the named options follow. Other tests cover what surrounds the launch: the typed
 * pace, the files that must exist beforehand, the stored bit rate, the program's path and the
 * meaning of its exit code.
 */
#include "configurator/update/boot_can_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::string>;

// One row of the table: the inputs, the exact list expected and its text form. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits or underscores.
struct Case {
    const char* name;
    BootCanChoice choice;
    const char* master;
    const char* project;
    Items items;
    const char* text;
};

class BootCanCommand : public ::testing::TestWithParam<Case> {};

// The eight items, then the pace the window chose (always given).
TEST_P(BootCanCommand, EightItemsAndTheirOneTextForm)
{
    const Case& c = GetParam();
    const Items items = boot_can_arguments(c.choice, c.master, c.project);
    EXPECT_EQ(items, c.items);
    // The text is built from the list just checked, so a fault in the list shows up in both
    // expectations.
    EXPECT_EQ(boot_can_command_text(items), c.text);
}

// Rows that leave out the pace expect "adaptive", the default of the choice. An unticked box sends
// NO in its place, so later items keep their positions. In the text the two file paths are quoted
// even without blanks, while the port is quoted only when it contains one. The rate to try first
// is sent only when the number after the port is 0: with 250000 given, 8 yields no --try-first and
// 0 yields "--try-first 250000".
INSTANTIATE_TEST_SUITE_P(
    Table, BootCanCommand,
    ::testing::Values(
        Case{"Everything", {"COM3", 0, true, true, true, true}, "/Tools/MASTER", "/Tools/PROJECTS/P1",
             {"COM3", "0", "FW", "FR", "PW", "PR", "/Tools/MASTER/sim40918.sim", "/Tools/PROJECTS/P1/bin/bank.bin",
              "--pace", "adaptive"},
             R"(COM3 0 FW FR PW PR "/Tools/MASTER/sim40918.sim" "/Tools/PROJECTS/P1/bin/bank.bin" --pace adaptive)"},
        Case{"NothingTicked", {"ttyUSB0", 8, false, false, false, false}, "/m", "/p",
             {"ttyUSB0", "8", "NO", "NO", "NO", "NO", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "adaptive"},
             R"(ttyUSB0 8 NO NO NO NO "/m/sim40918.sim" "/p/bin/bank.bin" --pace adaptive)"},
        Case{"ReadWithoutWriteStillSent", {"ttyACM1", 11, false, true, false, true}, "/m", "/p",
             {"ttyACM1", "11", "NO", "FR", "NO", "PR", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "adaptive"},
             R"(ttyACM1 11 NO FR NO PR "/m/sim40918.sim" "/p/bin/bank.bin" --pace adaptive)"},
        Case{"BlanksInPathsStayOneItem", {"/tmp/dev sim/link", 7, true, false, true, false},
             "/My Tools/MASTER", "/My Tools/PROJECTS/Ship One",
             {"/tmp/dev sim/link", "7", "FW", "NO", "PW", "NO", "/My Tools/MASTER/sim40918.sim",
              "/My Tools/PROJECTS/Ship One/bin/bank.bin", "--pace", "adaptive"},
             R"("/tmp/dev sim/link" 7 FW NO PW NO "/My Tools/MASTER/sim40918.sim" "/My Tools/PROJECTS/Ship One/bin/bank.bin" --pace adaptive)"},
        Case{"StandardPaceSaidToo", {"ttyUSB0", 8, true, true, true, true, "standard"}, "/m", "/p",
             {"ttyUSB0", "8", "FW", "FR", "PW", "PR", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "standard"},
             R"(ttyUSB0 8 FW FR PW PR "/m/sim40918.sim" "/p/bin/bank.bin" --pace standard)"},
        Case{"TryFirstOnlyWhileSearching", {"ttyUSB0", 8, true, true, true, true, "adaptive", 250000}, "/m", "/p",
             {"ttyUSB0", "8", "FW", "FR", "PW", "PR", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "adaptive"},
             R"(ttyUSB0 8 FW FR PW PR "/m/sim40918.sim" "/p/bin/bank.bin" --pace adaptive)"},
        Case{"TryFirstWhileSearching", {"ttyUSB0", 0, true, true, true, true, "adaptive", 250000}, "/m", "/p",
             {"ttyUSB0", "0", "FW", "FR", "PW", "PR", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "adaptive",
              "--try-first", "250000"},
             R"(ttyUSB0 0 FW FR PW PR "/m/sim40918.sim" "/p/bin/bank.bin" --pace adaptive --try-first 250000)"},
        Case{"AdaptivePace", {"ttyUSB0", 0, true, true, true, true, "adaptive"}, "/m", "/p",
             {"ttyUSB0", "0", "FW", "FR", "PW", "PR", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "adaptive"},
             R"(ttyUSB0 0 FW FR PW PR "/m/sim40918.sim" "/p/bin/bank.bin" --pace adaptive)"},
        Case{"FixedPace", {"ttyUSB0", 0, true, false, false, false, "250"}, "/m", "/p",
             {"ttyUSB0", "0", "FW", "NO", "NO", "NO", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "250"},
             R"(ttyUSB0 0 FW NO NO NO "/m/sim40918.sim" "/p/bin/bank.bin" --pace 250)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootCanCommand, TypedPaceIsAWholeNumberOfMicroseconds)
{
    // The upper bound is inclusive: 1000000 passes and 1000001 does not. The last value does not
    // fit a 32-bit int and must be refused, not wrapped into range. A leading blank is refused
    // too, so the text is not trimmed first.
    const std::pair<const char*, std::optional<int>> rows[] = {
        {"0", 0},         {"250", 250},        {"1000000", 1000000}, {"1000001", std::nullopt},
        {"", std::nullopt}, {"-5", std::nullopt}, {"2.5", std::nullopt}, {" 250", std::nullopt},
        {"adaptive", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [typed, expected] : rows) EXPECT_EQ(pace_microseconds(typed), expected) << typed;
}

TEST(BootCanCommand, LanguageAndWorkspaceFollowTheItems)
{
    const Items items = boot_can_arguments({"ttyUSB0", 8, true, true, true, true, "adaptive"}, "/m", "/p",
                                           "Italiano", "/home/me/My Work");
    // Skips the eight fixed items, leaving the options in their order: pace, language, workspace.
    EXPECT_EQ(Items(items.begin() + 8, items.end()),
              (Items{"--pace", "adaptive", "--language", "Italiano", "--workspace", "/home/me/My Work"}));
    // The quotes belong to the text form only; the list above holds the same path without them.
    EXPECT_NE(boot_can_command_text(items).find(R"(--workspace "/home/me/My Work")"), std::string::npos);
}

TEST(BootCanCommand, MissingFilesAreNamedWhole)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "MASTER");
    // Being present is not enough: a directory named bank.bin must still be reported as missing.
    std::filesystem::create_directories(dir / "P1" / "bin" / "bank.bin"); // a folder in its place
    const BootCanChoice both{"ttyUSB0", 0, true, true, true, true};
    auto missing = missing_update_files(both, dir / "MASTER", dir / "P1");
    // Stops the test here on a wrong count, because the next lines index both entries. The order
    // is fixed as well, with the MASTER file before the project's.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], dir / "MASTER" / "sim40918.sim");
    EXPECT_EQ(missing[1], dir / "P1" / "bin" / "bank.bin");
    spit(dir / "MASTER" / "sim40918.sim", "x");
    // With sim40918.sim written, only bank.bin remains, since a folder still stands in its place.
    EXPECT_EQ(missing_update_files(both, dir / "MASTER", dir / "P1").size(), 1u);
    // A step not asked for needs no file.
    EXPECT_TRUE(missing_update_files({"ttyUSB0", 0, true, true, false, false}, dir / "MASTER", dir / "P1").empty());
}

TEST(BootCanCommand, ProjectRateToTryFirst)
{
    TempDir dir;
    // 0 means there is no stored rate at all, which differs from the 250000 given for a stored
    // value that cannot be used.
    EXPECT_EQ(project_bit_rate(dir.path()), 0u); // no ParGen.xml
    // The file stores an index, not a rate: "5" stands for 250000 and "8" for 1000000. An index
    // out of range ("42") and text that is no number ("x") both fall back to 250000.
    const std::pair<const char*, std::uint32_t> rows[] = {{"5", 250000}, {"6", 500000}, {"0", 10000},
                                                          {"8", 1000000}, {"42", 250000}, {"x", 250000}};
    for (const auto& [stored, rate] : rows) {
        spit(dir / "ParGen.xml", std::string("<Par_Gen><NMEA2000_BAUDRATE>") + stored + "</NMEA2000_BAUDRATE></Par_Gen>");
        EXPECT_EQ(project_bit_rate(dir.path()), rate) << stored;
    }
}

TEST(BootCanCommand, ExitStatusSaysWhy)
{
    // The codes 5, 64 and -1 share the general error text. -1 is what Start_Program reports for a
    // program killed by a signal, so that case needs an entry although no program returns it
    // itself.
    const std::pair<int, Txt> rows[] = {{0, Txt::UpdEndedOk},        {2, Txt::UpdDeviceNotFound},
                                        {3, Txt::UpdWhyProtection},  {4, Txt::UpdWhyFileMissing},
                                        {5, Txt::UpdError},          {6, Txt::UpdErrorAfterRead},
                                        {7, Txt::UpdPortNotOpen},    {8, Txt::UpdWhyImageRefused},
                                        {10, Txt::UpdWhyStopped},    {64, Txt::UpdError},
                                        {-1, Txt::UpdError}};
    for (const auto& [code, entry] : rows) EXPECT_EQ(tool_exit_reason(code), entry) << code;
}

TEST(BootCanCommand, ProgramBesideTheConfigurator)
{
    // Comparing the stem ignores an extension such as .exe, so the check holds on platforms that
    // add one.
    EXPECT_EQ(boot_can_program("/opt/orch").filename().stem(), "CAN_40918_Update");
    EXPECT_EQ(boot_can_program("/opt/orch").parent_path(), std::filesystem::path("/opt/orch"));
}

} // namespace
