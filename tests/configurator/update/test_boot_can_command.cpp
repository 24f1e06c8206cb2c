#include "configurator/update/boot_can_command.h"

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::string>;

struct Case {
    const char* name;
    BootCanChoice choice;
    const char* master;
    const char* project;
    Items items;
    const char* text;
};

class BootCanCommand : public ::testing::TestWithParam<Case> {};

TEST_P(BootCanCommand, EightItemsAndTheirOneTextForm)
{
    const Case& c = GetParam();
    const Items items = boot_can_arguments(c.choice, c.master, c.project);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(boot_can_command_text(items), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BootCanCommand,
    ::testing::Values(
        Case{"Everything", {"COM3", 0, true, true, true, true}, "/Tools/MASTER", "/Tools/PROJECTS/P1",
             {"COM3", "0", "FW", "FR", "PW", "PR", "/Tools/MASTER/sim40918.sim", "/Tools/PROJECTS/P1/bin/bank.bin"},
             R"(COM3 0 FW FR PW PR "/Tools/MASTER/sim40918.sim" "/Tools/PROJECTS/P1/bin/bank.bin")"},
        Case{"NothingTicked", {"ttyUSB0", 8, false, false, false, false}, "/m", "/p",
             {"ttyUSB0", "8", "NO", "NO", "NO", "NO", "/m/sim40918.sim", "/p/bin/bank.bin"},
             R"(ttyUSB0 8 NO NO NO NO "/m/sim40918.sim" "/p/bin/bank.bin")"},
        Case{"ReadWithoutWriteStillSent", {"ttyACM1", 11, false, true, false, true}, "/m", "/p",
             {"ttyACM1", "11", "NO", "FR", "NO", "PR", "/m/sim40918.sim", "/p/bin/bank.bin"},
             R"(ttyACM1 11 NO FR NO PR "/m/sim40918.sim" "/p/bin/bank.bin")"},
        Case{"BlanksInPathsStayOneItem", {"/tmp/dev sim/link", 7, true, false, true, false},
             "/My Tools/MASTER", "/My Tools/PROJECTS/Ship One",
             {"/tmp/dev sim/link", "7", "FW", "NO", "PW", "NO", "/My Tools/MASTER/sim40918.sim",
              "/My Tools/PROJECTS/Ship One/bin/bank.bin"},
             R"(/tmp/dev sim/link 7 FW NO PW NO "/My Tools/MASTER/sim40918.sim" "/My Tools/PROJECTS/Ship One/bin/bank.bin")"},
        Case{"DescribedPaceSaysNothing", {"ttyUSB0", 8, true, true, true, true, "described"}, "/m", "/p",
             {"ttyUSB0", "8", "FW", "FR", "PW", "PR", "/m/sim40918.sim", "/p/bin/bank.bin"},
             R"(ttyUSB0 8 FW FR PW PR "/m/sim40918.sim" "/p/bin/bank.bin")"},
        Case{"AdaptivePace", {"ttyUSB0", 0, true, true, true, true, "adaptive"}, "/m", "/p",
             {"ttyUSB0", "0", "FW", "FR", "PW", "PR", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "adaptive"},
             R"(ttyUSB0 0 FW FR PW PR "/m/sim40918.sim" "/p/bin/bank.bin" --pace adaptive)"},
        Case{"FixedPace", {"ttyUSB0", 0, true, false, false, false, "250"}, "/m", "/p",
             {"ttyUSB0", "0", "FW", "NO", "NO", "NO", "/m/sim40918.sim", "/p/bin/bank.bin", "--pace", "250"},
             R"(ttyUSB0 0 FW NO NO NO "/m/sim40918.sim" "/p/bin/bank.bin" --pace 250)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootCanCommand, TypedPaceIsAWholeNumberOfMicroseconds)
{
    const std::pair<const char*, std::optional<int>> rows[] = {
        {"0", 0},         {"250", 250},        {"100000", 100000}, {"100001", std::nullopt},
        {"", std::nullopt}, {"-5", std::nullopt}, {"2.5", std::nullopt}, {" 250", std::nullopt},
        {"adaptive", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [typed, expected] : rows) EXPECT_EQ(pace_microseconds(typed), expected) << typed;
}

TEST(BootCanCommand, ProgramBesideTheConfigurator)
{
    EXPECT_EQ(boot_can_program("/opt/orch").filename().stem(), "CAN_40918_Update");
    EXPECT_EQ(boot_can_program("/opt/orch").parent_path(), std::filesystem::path("/opt/orch"));
}

} // namespace
