/*
 * Checks how the tool's arguments are split into positional items and options, and how the timing
 * options then become a Timing. read_command_line takes out the options with their values wherever
 * they stand and reads what is left by position. It collects errors instead of stopping, so the
 * tests look at the error list and at the values kept beside it. timing_from_options is a second
 * stage with its own error list: it checks the timing names and bounds that the first stage lets
 * through.
 */
#include "cantool/boot/command/command_line.h"
#include "common/pace_limit.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    std::vector<std::string> args;
    // Items left once the options and their values are taken out. Items past the eighth are
    // counted too, though nothing else reads them.
    int count;
    std::string port;
    // -1 when the item is missing, is not a plain decimal number or does not fit: "99999999999"
    // gives -1, while 15 is kept as read.
    int baud;
    bool fw, fr, pw, pr;
    std::string firm, proj;
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, ReadsPositionalItems)
{
    const Case& c = GetParam();
    const ToolCommandLine cl = read_command_line(c.args);
    EXPECT_EQ(cl.PCount, c.count);
    EXPECT_EQ(cl.Com_Port, c.port);
    EXPECT_EQ(cl.CAN_Baud, c.baud);
    EXPECT_EQ(cl.PFirm, c.fw);
    EXPECT_EQ(cl.PRFirm, c.fr);
    EXPECT_EQ(cl.PProj, c.pw);
    EXPECT_EQ(cl.PRProj, c.pr);
    EXPECT_EQ(cl.Firm_File, c.firm);
    EXPECT_EQ(cl.Proj_File, c.proj);
    // An unreadable bit rate is not an option error; it shows only as -1.
    EXPECT_TRUE(cl.options.errors.empty());
}

// Switches count only at their own places, items 3 to 6, in either case, and a read-back without
// its write is dropped. In OptionsAnywhere the 13 arguments leave 8 items, because "1234ABCD"
// belongs to --protection-key and is not an item.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        Case{"Empty", {}, 0, "", -1, false, false, false, false, "", ""},
        Case{"Full", {"COM3", "0", "FW", "FR", "PW", "PR", "/a b/sim40918.sim", "/p/bin/bank.bin"}, 8,
             "COM3", 0, true, true, true, true, "/a b/sim40918.sim", "/p/bin/bank.bin"},
        Case{"LowerCaseSwitch", {"COM3", "8", "fw", "no", "no", "no", "/m/s.sim", "x"}, 8, "COM3", 8,
             true, false, false, false, "/m/s.sim", "x"},
        Case{"MixedCase", {"ttyUSB0", "11", "Fw", "fR", "pW", "Pr", "a", "b"}, 8, "ttyUSB0", 11, true,
             true, true, true, "a", "b"},
        Case{"ReadWithoutWriteDropped", {"COM3", "0", "NO", "FR", "NO", "PR", "a", "b"}, 8, "COM3", 0,
             false, false, false, false, "a", "b"},
        Case{"SwitchOnlyAtItsPosition", {"COM3", "0", "PW", "FW", "FR", "FR", "a", "b"}, 8, "COM3", 0,
             false, false, false, false, "a", "b"},
        Case{"BaudNotNumber", {"COM3", "x8", "FW"}, 3, "COM3", -1, true, false, false, false, "", ""},
        Case{"BaudHexIsNotDecimal", {"COM3", "$8", "FW"}, 3, "COM3", -1, true, false, false, false, "", ""},
        Case{"BaudOutOfRangeKept", {"COM3", "15"}, 2, "COM3", 15, false, false, false, false, "", ""},
        Case{"BaudTooLarge", {"COM3", "99999999999"}, 2, "COM3", -1, false, false, false, false, "", ""},
        Case{"MissingItemsEmpty", {"COM3"}, 1, "COM3", -1, false, false, false, false, "", ""},
        Case{"PortUnchanged", {"/tmp/dev sim/link", "8"}, 2, "/tmp/dev sim/link", 8, false, false, false,
             false, "", ""},
        Case{"OptionsAnywhere", {"--no-window", "COM3", "--fast", "8", "FW", "--timing-boot=5", "FR", "NO",
                                 "NO", "f", "--protection-key", "1234ABCD", "p"},
             8, "COM3", 8, true, true, false, false, "f", "p"},
        Case{"ExtraItemsIgnored", {"A", "1", "FW", "FR", "PW", "PR", "f", "p", "more"}, 9, "A", 1, true,
             true, true, true, "f", "p"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineOptions, AreReadAndRemoved)
{
    const auto cl = read_command_line({"--no-window", "COM3", "--fast", "--timing-boot=5",
                                       "--timing-poll_limit=0", "--protection-key=0xDEADbeef", "--help"});
    EXPECT_TRUE(cl.options.no_window);
    EXPECT_TRUE(cl.options.fast);
    EXPECT_TRUE(cl.options.help);
    EXPECT_EQ(cl.options.protection_key, 0xDEADBEEFu);
    // Kept as pairs of name and number in the order given, and 0 is a valid number. The name is
    // not checked at this stage: "boot" is accepted here and refused by timing_from_options.
    ASSERT_EQ(cl.options.timing.size(), 2u);
    EXPECT_EQ(cl.options.timing[0], (std::pair<std::string, int>{"boot", 5}));
    EXPECT_EQ(cl.options.timing[1], (std::pair<std::string, int>{"poll_limit", 0}));
    EXPECT_EQ(cl.PCount, 1);
    EXPECT_TRUE(cl.options.errors.empty());
}

TEST(CommandLineOptions, DefaultKeyIsDocumentedValue)
{
    EXPECT_EQ(read_command_line({}).options.protection_key, Default_Protection_Key);
    // The key is read as hexadecimal, with "$", "0x" or no prefix, so "$12" is 18 and not 12.
    EXPECT_EQ(read_command_line({"--protection-key", "$12"}).options.protection_key, 0x12u);
}

TEST(CommandLineOptions, BadOptionsAreReportedNotGuessed)
{
    // Each list has one fault and must give exactly one error. "123456789" has nine hexadecimal
    // digits, one more than 32 bits can hold, and "10ms" starts with a number but does not end
    // with it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--protection-key"}, {"--protection-key", "123456789"},
          {"--protection-key=xyz"}, {"--timing-boot"}, {"--timing-boot=-1"}, {"--timing-=4"},
          {"--timing-boot=10ms"}, {"--windowless"}}) {
        const auto cl = read_command_line(args);
        EXPECT_EQ(cl.options.errors.size(), 1u) << args[0];
        // A key that cannot be read leaves the default in place, not a part of what was typed.
        EXPECT_EQ(cl.options.protection_key, Default_Protection_Key) << args[0];
    }
}

TEST(CommandLineOptions, HelpNamesEveryExitCode)
{
    const std::string help = command_line_help();
    // The two blanks before each number tie it to the list of exit codes, so a digit elsewhere in
    // the help does not match.
    for (const char* needle : {"--no-window", "--protection-key", "--fast", "--timing-", "  2  device not found",
                               "  3  protection word refused", "  4  firmware or configuration file not found",
                               "  5  write error", "  6  read-back differs"})
        EXPECT_NE(help.find(needle), std::string::npos) << needle;
}

} // namespace

#include "cantool/boot/command/timing_options.h"

namespace {

TEST(CommandLineTiming, ProductPacingUnlessAskedOtherwise)
{
    std::vector<std::string> errors;
    const Timing plain = timing_from_options(read_command_line({"COM3"}).options, errors);
    EXPECT_EQ(plain.boot_start_pause, Timing::ms(3000));
    EXPECT_EQ(plain.line_pause, Timing::ms(10));

    // --fast sets the base and the named options go on top of it: line_pause becomes 7 ms, while
    // boot_start_pause keeps the fast value.
    const Timing tuned = timing_from_options(
        read_command_line({"--fast", "--timing-line_pause=7", "--timing-block_retry_limit=3"}).options, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(tuned.line_pause, Timing::ms(7));
    EXPECT_EQ(tuned.block_retry_limit, 3);
    EXPECT_EQ(tuned.boot_start_pause, Timing::fast().boot_start_pause);

    // The reader accepted this name, so it is here that it must be reported. The list was empty
    // until now, which is why one error is expected.
    timing_from_options(read_command_line({"--timing-boot=5"}).options, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("--timing-boot"), std::string::npos);

    // A figure so large that it only switches a bound off is refused.
    errors.clear();
    // Both options are in one call to show that refusing one does not touch the other: the retry
    // limit falls back to its default and io_limit still takes its 600000 ms.
    const Timing bounded = timing_from_options(
        read_command_line({"--timing-block_retry_limit=2147483647", "--timing-io_limit=600000"}).options, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("block_retry_limit"), std::string::npos);
    EXPECT_EQ(bounded.block_retry_limit, Timing{}.block_retry_limit);
    EXPECT_EQ(bounded.io_limit, Timing::ms(600000));
}

TEST(CommandLineTiming, HelpListsEveryName)
{
    const std::string help = command_line_help();
    // Goes through the names the code itself knows, so a new timing option that the help does not
    // mention fails here.
    for (const auto& name : timing_option_names()) EXPECT_NE(help.find(name), std::string::npos) << name;
}

} // namespace

namespace {

// Arguments that all contain the port COM3, and whether they must be read without an error.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
};

class ToolOptionValues : public ::testing::TestWithParam<OptionCase> {};

// --pace, --trace and --read-config, before or after the items, with a blank or "=".
TEST_P(ToolOptionValues, AreTakenOrRefusedWithAReason)
{
    const ToolCommandLine cl = read_command_line(GetParam().args);
    EXPECT_EQ(cl.options.errors.empty(), GetParam().ok);
    // Holds for the refused cases too: a bad option does not keep the items from being read, and
    // its value is not mistaken for the port.
    EXPECT_EQ(cl.Com_Port, "COM3");
}

// --pace takes a word or a number, so "quick" is refused as an unknown word and 4000000000 as too
// large. An empty value after "=" is refused like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolOptionValues,
    ::testing::Values(OptionCase{"PaceAdaptiveAfterItems", {"COM3", "8", "FW", "--pace", "adaptive"}, true},
                      OptionCase{"PaceStandardWithEquals", {"--pace=standard", "COM3"}, true},
                      OptionCase{"PaceFormerWordOfStandard", {"COM3", "--pace", Pace_Former_Standard_Word}, true},
                      OptionCase{"PaceMicroseconds", {"COM3", "--pace", "250"}, true},
                      OptionCase{"PaceNegative", {"COM3", "--pace", "-5"}, false},
                      OptionCase{"PaceWord", {"COM3", "--pace=quick"}, false},
                      OptionCase{"PaceHuge", {"COM3", "--pace", "4000000000"}, false},
                      OptionCase{"PaceMissing", {"COM3", "--pace"}, false},
                      OptionCase{"TraceFile", {"COM3", "--trace", "/tmp/t.txt"}, true},
                      OptionCase{"TraceEmpty", {"COM3", "--trace="}, false},
                      OptionCase{"ReadConfig", {"--no-window", "COM3", "8", "--read-config", "out.bin"}, true},
                      OptionCase{"ReadConfigMissing", {"COM3", "8", "--read-config"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolOptionValues, ThePaceReachesTheTiming)
{
    // Follows one number through both stages: "300" is read as an option and comes out of
    // timing_from_options as a fixed gap of 300 microseconds.
    const ToolCommandLine cl = read_command_line({"COM3", "8", "FW", "--pace", "300", "--trace", "t.txt"});
    std::vector<std::string> errors;
    const Timing t = timing_from_options(cl.options, errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(t.pace_mode, PaceMode::Fixed);
    EXPECT_EQ(t.pace_gap, std::chrono::microseconds(300));
    EXPECT_EQ(cl.options.trace_file, "t.txt");
    EXPECT_FALSE(cl.reads_config());
}

} // namespace
