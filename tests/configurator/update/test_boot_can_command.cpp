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
             R"(/tmp/dev sim/link 7 FW NO PW NO "/My Tools/MASTER/sim40918.sim" "/My Tools/PROJECTS/Ship One/bin/bank.bin")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootCanCommand, ProgramBesideTheConfigurator)
{
    EXPECT_EQ(boot_can_program("/opt/orch").filename().stem(), "CAN_40918_Update");
    EXPECT_EQ(boot_can_program("/opt/orch").parent_path(), std::filesystem::path("/opt/orch"));
}

} // namespace
