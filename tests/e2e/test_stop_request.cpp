// Stopping a run: the automatic sequence told to stop at a given moment,
// and the tool without a window ended by SIGINT or SIGTERM. Each ends after
// the current block, says what the device is doing now, and lets the port
// (and its lock file) go.
#include "auto_run_support.h"
#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/stop_request.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/link/port_lock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The moment the stop is asked for, as the sequence shows it.
enum class When { BeforeStart, InitOk, FirmwareWriting, ConfigurationWriting };

struct StopCase {
    const char* name;
    When when;
    int go_to_app;                 // what the device was told
    std::string said;              // part of the notice
    bool firmware_whole;           // the firmware image is in the device
    bool nothing_sent = false;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopInSequence : public ::testing::TestWithParam<StopCase> {
protected:
    TempDir dir;
};

TEST_P(StopInSequence, EndsAfterTheBlockAndSaysWhereTheDeviceIs)
{
    const StopCase& c = GetParam();
    const std::string fw = e2e::pattern_bytes(2000, 31), cfg = e2e::pattern_bytes(4096, 32);
    spit(dir / "fw.sim", fw);
    spit(dir / "bank.bin", cfg);
    DevsimProcess sim(dir.path(), {});

    AutoRequest rq;
    rq.Com_Port = sim.link().string();
    rq.CAN_Baud = 8;
    rq.PFirm = rq.PRFirm = rq.PProj = true;
    rq.Firm_File = dir / "fw.sim";
    rq.Proj_File = dir / "bank.bin";
    rq.timing = Timing::fast();

    StopRequest stop;
    if (c.when == When::BeforeStart) stop.request();
    std::vector<std::string> notices;
    AutoHooks hooks;
    hooks.stop = &stop;
    hooks.stamp = [] { return std::string("7"); };
    hooks.notice = [&](const std::string& text) { notices.push_back(text); };
    hooks.show = [&](int init, int firm, int proj) {
        if ((c.when == When::InitOk && init == status::Init_Ok && firm == 1) ||
            (c.when == When::FirmwareWriting && firm == status::Writing) ||
            (c.when == When::ConfigurationWriting && proj == status::Writing))
            stop.request();
    };
    std::unique_ptr<TUSB_CAN> worker;
    const AutoResult r = Download_Auto(rq, hooks, worker);
    worker.reset();
    ASSERT_EQ(sim.stop(), 0);

    std::string all;
    for (const auto& n : notices) all += n + "\n";
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exit, ToolExit::Write_Error);
    EXPECT_NE(all.find(c.said), std::string::npos) << all;
    EXPECT_NE(all.find("Stopped on request"), std::string::npos) << all;
    EXPECT_EQ(r.left_in_bootloader, c.go_to_app == 0 && c.when != When::BeforeStart);
    const auto counters = sim.counters();
    EXPECT_EQ(counters.at("go_to_app"), c.go_to_app);
    if (c.nothing_sent) EXPECT_EQ(counters.at("setup_lines"), 0);
    const std::string in_device = sim.dumped("firmware.bin");
    if (c.firmware_whole) EXPECT_EQ(in_device.substr(0, fw.size()), fw);
    else EXPECT_LT(in_device.size(), fw.size()); // a stop in the firmware leaves part of it, never all
    EXPECT_EQ(e2e::read_back_files(dir.path()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopInSequence,
    ::testing::Values(
        StopCase{"BeforeStart", When::BeforeStart, 0, "before the port was opened: nothing was sent to the device", false,
                 true},
        StopCase{"DeviceFoundNothingWritten", When::InitOk, 1,
                 "nothing was written; the device was told to start its application", false},
        StopCase{"FirmwareHalfWritten", When::FirmwareWriting, 0,
                 "while writing the firmware (after ", false},
        // The firmware is whole and checked, the configuration is not: the
        // device does not start an application over half a configuration.
        StopCase{"ConfigurationHalfWritten", When::ConfigurationWriting, 0,
                 "while writing the configuration (after ", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The lock file of the port a devsim link leads to.
fs::path lock_file_of(const fs::path& link)
{
    return fs::path("/run/lock") / PortLock::file_name(fs::canonical(link).string());
}

struct SignalCase {
    const char* name;
    int signo;
    std::vector<std::string> devsim;
    std::string bit_rate_item;
    bool in_transfer;              // the signal comes once the firmware is on its way
    std::string said;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class StopBySignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopBySignal, LeavesNoLockFileAndSaysTheDeviceState)
{
    if (!fs::is_directory("/run/lock") || ::access("/run/lock", W_OK) != 0) GTEST_SKIP() << "no lock folder here";
    const SignalCase& c = GetParam();
    TempDir dir;
    const std::string fw = e2e::pattern_bytes(48 * 1024, 33);
    spit(dir / "fw.sim", fw);
    spit(dir / "bank.bin", e2e::pattern_bytes(4096, 34));
    DevsimProcess sim(dir.path(), c.devsim);
    const fs::path lock = lock_file_of(sim.link());

    ChildProcess::Options o;
    o.errors = ChildProcess::Errors::Capture;
    ChildProcess tool({e2e::bin("CAN_40918_Update"), "--no-window", "--fast", sim.link().string(), c.bit_rate_item,
                       "FW", "FR", "PW", "PR", (dir / "fw.sim").string(), (dir / "bank.bin").string()},
                      o);
    if (c.in_transfer) {
        // A progress line past 0 %: blocks are in the device.
        const std::regex progress("FIRMWARE : [1-9][0-9]* %");
        bool seen = false;
        while (!seen)
            if (const auto line = tool.line(60s)) seen = std::regex_match(*line, progress);
            else break;
        ASSERT_TRUE(seen) << tool.output();
    } else {
        ASSERT_TRUE(tool.wait_for_text("INIT : Waiting...", 30s)) << tool.output();
        std::this_thread::sleep_for(300ms); // into the search
    }
    ASSERT_TRUE(fs::exists(lock)) << lock; // the run holds the port
    tool.signal(c.signo);
    const int status = tool.wait_exit(60s);
    ASSERT_EQ(sim.stop(), 0);

    EXPECT_EQ(status, static_cast<int>(ToolExit::Write_Error)) << tool.output() << tool.errors();
    EXPECT_FALSE(fs::exists(lock)) << lock;
    EXPECT_NE(tool.errors().find("Stop requested: ending after the current block"), std::string::npos)
        << tool.errors();
    EXPECT_NE(tool.errors().find(c.said), std::string::npos) << tool.errors();
    const auto counters = sim.counters();
    EXPECT_EQ(counters.at("go_to_app"), 0);
    if (c.in_transfer) {
        // Whole blocks only: what reached the device is the image's start.
        const std::string in_device = sim.dumped("firmware.bin");
        EXPECT_GT(in_device.size(), 0u);
        EXPECT_LT(in_device.size(), fw.size());
        EXPECT_EQ(in_device.size() % 64, 0u);
        EXPECT_EQ(in_device, fw.substr(0, in_device.size()));
        EXPECT_EQ(sim.dumped("fw_record.bin"), std::string(12, '\xFF')); // no record of a half image
    } else {
        EXPECT_TRUE(sim.dumped("firmware.bin").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopBySignal,
    ::testing::Values(
        SignalCase{"SigintMidFirmware", SIGINT, {}, "8", true,
                   "while writing the firmware (after "},
        SignalCase{"SigtermMidFirmware", SIGTERM, {}, "8", true, ": the device stays in its bootloader"},
        // The device answers at 1 Mbit/s, the last rate searched: the search is still on.
        SignalCase{"SigtermDuringTheSearch", SIGTERM, {"--baud-index", "11"}, "0", false,
                   "during the device search: nothing was written"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// --read-config writes nothing into the device: stopped, it tells the device
// to start its application again and writes no file.
TEST(StopReadConfig, SigintLeavesTheDeviceRunningAndNoLockFile)
{
    if (!fs::is_directory("/run/lock") || ::access("/run/lock", W_OK) != 0) GTEST_SKIP() << "no lock folder here";
    TempDir dir;
    DevsimProcess sim(dir.path(), {"--delay-ms", "20"}); // 64 blocks take more than a second
    const fs::path lock = lock_file_of(sim.link());
    ChildProcess::Options o;
    o.errors = ChildProcess::Errors::Capture;
    ChildProcess tool({e2e::bin("CAN_40918_Update"), "--no-window", "--fast", sim.link().string(), "8",
                       "--read-config", (dir / "out.bin").string()},
                      o);
    ASSERT_TRUE(tool.wait_for_text("Device found at 250 kbit/s", 60s)) << tool.output() << tool.errors();
    ASSERT_TRUE(fs::exists(lock));
    tool.signal(SIGINT);
    EXPECT_EQ(tool.wait_exit(60s), static_cast<int>(ToolExit::Write_Error)) << tool.output() << tool.errors();
    ASSERT_EQ(sim.stop(), 0);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_NE(tool.errors().find("Stopped on request"), std::string::npos) << tool.errors();
    EXPECT_NE(tool.errors().find("the device was told to start its application"), std::string::npos)
        << tool.errors();
    EXPECT_EQ(sim.counters().at("go_to_app"), 1);
    EXPECT_FALSE(fs::exists(dir / "out.bin"));
}

} // namespace
