/*
 * Checks the rules that settle an automatic run: its exit code, whether a protection word is
 * accepted, the progress shown and the time limits. Each rule is a function of the values handed
 * to it, so the tests pass in step states, addresses or timings directly and need no port.
 */
#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/boot/worker/worker_wait.h"

#include <gtest/gtest.h>

namespace {

struct ExitCase {
    const char* name;
    // The state each of the three steps had reached when the run ended.
    int init, firm, proj;
    // The first two say which transfers were asked for.
    bool fw, pw, port_failed;
    ToolExit exit;
};

class AutoExitCode : public ::testing::TestWithParam<ExitCase> {};

TEST_P(AutoExitCode, FirstFailureDecides)
{
    const auto& c = GetParam();
    AutoResult r;
    r.init = c.init;
    r.firm = c.firm;
    r.proj = c.proj;
    r.port_failed = c.port_failed;
    EXPECT_EQ(auto_exit_code(r, c.fw, c.pw), c.exit);
}

using namespace status;
// A failed port outranks the step states: a project left in Writing gives Port_Error with the flag
// set, while firmware left in Writing without it counts as Write_Error. Otherwise the search comes
// first, then firmware, then project. In NotFound the later steps also hold protection states, yet
// Device_Not_Found is the result.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoExitCode,
    ::testing::Values(
        ExitCase{"AllOk", Init_Ok, Ok, Ok, true, true, false, ToolExit::Ok},
        ExitCase{"FirmwareOnlyOk", Init_Ok, Ok, Not_Used, true, false, false, ToolExit::Ok},
        ExitCase{"ProjectOnlyOk", Init_Ok, Not_Used, Ok, false, true, false, ToolExit::Ok},
        ExitCase{"NotFound", Init_Not_Found, Firm_Protection, Proj_Protection, true, true, false,
                 ToolExit::Device_Not_Found},
        ExitCase{"Refused", Init_Protection, Firm_Protection, Proj_Protection, true, true, false,
                 ToolExit::Protection_Refused},
        ExitCase{"FirmwareMissing", Init_Ok, File_Not_Found, Pending, true, true, false, ToolExit::File_Not_Found},
        ExitCase{"ProjectMissing", Init_Ok, Ok, File_Not_Found, true, true, false, ToolExit::File_Not_Found},
        ExitCase{"FirmwareWriteError", Init_Ok, Error, Pending, true, true, false, ToolExit::Write_Error},
        ExitCase{"FirmwareMismatchBeforeProject", Init_Ok, Error_After_Read, Pending, true, true, false,
                 ToolExit::Verify_Mismatch},
        ExitCase{"ProjectMismatch", Init_Ok, Ok, Error_After_Read, true, true, false, ToolExit::Verify_Mismatch},
        ExitCase{"StoppedDuringWrite", Init_Ok, Writing, Pending, true, true, false, ToolExit::Write_Error},
        ExitCase{"PortBeforeSearch", Waiting, Pending, Pending, true, true, true, ToolExit::Port_Error},
        ExitCase{"PortDuringProject", Init_Ok, Ok, Writing, true, true, true, ToolExit::Port_Error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoProtection, ZeroOrTheKey)
{
    // Zero in the first argument passes with either key; another value must equal the key. All
    // ones gets no such exception, even against a zero key.
    EXPECT_TRUE(protection_accepted(0, 0));
    EXPECT_TRUE(protection_accepted(0, 0x1234ABCD));
    EXPECT_TRUE(protection_accepted(0x1234ABCD, 0x1234ABCD));
    EXPECT_FALSE(protection_accepted(0x12345678, 0x1234ABCD));
    EXPECT_FALSE(protection_accepted(0xFFFFFFFF, 0));
}

TEST(AutoProgress, PercentOfTheTransfer)
{
    struct Row {
        std::uint32_t start, at, end;
        int percent;
    };
    // The result is rounded down and held at 100: 0x7FF of 0x1000 bytes is 49.98 percent and gives
    // 49. A transfer in 64-byte blocks can step past its end, as with 0x80 of 0x64 bytes. An empty
    // range gives 0 instead of dividing by zero.
    for (const Row& r : {Row{0x8000, 0x8000, 0x8400, 0}, Row{0x8000, 0x8200, 0x8400, 50},
                         Row{0x8000, 0x8040, 0x8064, 64}, Row{0x8000, 0x8080, 0x8064, 100},
                         Row{0x8000, 0x8040, 0x8000, 0}, Row{0x67800, 0x67FFF, 0x68800, 49}}) {
        EXPECT_EQ(progress_percent(r.start, r.at, r.end), r.percent) << std::hex << r.at;
    }
}

TEST(AutoLimits, BoundedAndLongEnoughForTheLinePace)
{
    const Timing t;
    // One search try alone takes more than four seconds before the answer wait.
    EXPECT_GT(search_limit(t), std::chrono::seconds(9 * 4));
    EXPECT_LT(search_limit(t), std::chrono::minutes(10));
    // The first try and each allowed repeat of a block may take eleven seconds, so a shorter limit
    // could end a run that is still retrying.
    EXPECT_GT(stall_limit(t), std::chrono::seconds(11) * (t.block_retry_limit + 1));
    // The limit has to follow the timing passed in, not a fixed value.
    EXPECT_LT(stall_limit(Timing::fast()), stall_limit(t));
}

} // namespace
