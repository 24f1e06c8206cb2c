// The fault matrix: the automatic sequence against the simulated device
// with one fault at a time, over the converter and again over an SLCAN
// adapter (rows named Slcan...). Each row names the fault, what the run must end
// with, and what the device must hold afterwards. docs/update-tool.md's fault-matrix
// table lists the same rows.
#include "auto_run_support.h"
#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/link/serial_port.h"
#include "cantool/link/trace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Row {
    std::string name;
    std::vector<std::string> devsim;   // simulator options: the fault
    std::size_t firmware = 130;        // bytes; the "configuration" image is 100 bytes
    ToolExit exit = ToolExit::Ok;
    bool exact = true;                 // both images in the device, byte for byte
    int go_to_app = 1;                 // -1: not judged (see DeviceNeedsSlowFrames)
    std::string notice;                // part of a notice the run must give
    bool nothing_sent = false;         // not a line reached the converter
    std::function<void(const fs::path& dir, Timing& t)> prepare = {};
    std::size_t config = 100;
    std::string trace_has = {};        // the trace must tell this
    bool slcan = false;                // over devsim's SLCAN adapter
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The small run: firmware 3 blocks + record + 3 read; configuration 2 + 2;
// with the in-boot query and the protection word read twice, 14 answers in all.
constexpr int kAnswersInRun = 14;

class FaultMatrix : public ::testing::TestWithParam<Row> {
protected:
    static Timing timing()
    {
        Timing t = Timing::fast();
        t.settle_empty_poll_limit = 250; // a loaded machine may answer late
        t.settle_poll_limit = 250;
        t.silence_empty_poll_limit = 250;
        t.silence_poll_limit = 500;
        return t;
    }

    TempDir dir;
};

TEST_P(FaultMatrix, EndsExactOrWithAClearFailure)
{
    const Row& row = GetParam();
    const std::string fw = e2e::pattern_bytes(row.firmware, 21), cfg = e2e::pattern_bytes(row.config, 22);
    spit(dir / "fw.sim", fw);
    spit(dir / "bank.bin", cfg);
    std::vector<std::string> devsim_options = row.devsim;
    if (row.slcan) devsim_options.insert(devsim_options.end(), {"--adapter", "slcan"});
    DevsimProcess sim(dir.path(), devsim_options);

    AutoRequest rq;
    rq.Com_Port = (row.slcan ? "slcan:" : "") + sim.link().string();
    rq.CAN_Baud = 8;
    rq.PFirm = rq.PRFirm = rq.PProj = rq.PRProj = true;
    rq.Firm_File = dir / "fw.sim";
    rq.Proj_File = dir / "bank.bin";
    rq.timing = timing();
    if (row.prepare) row.prepare(dir.path(), rq.timing);
    // The port may be held by someone else in a row: by us, as another program would.
    std::unique_ptr<SerialPort> held;
    if (row.name.ends_with("PortInUse")) held = open_serial_port(sim.link().string(), rq.timing);

    std::string why;
    auto trace = Trace::open((dir / "trace.txt").string(), why);
    ASSERT_TRUE(trace) << why;
    std::vector<std::string> notices;
    AutoHooks hooks;
    hooks.stamp = [] { return std::string("7"); };
    hooks.notice = [&](const std::string& text) { notices.push_back(text); };
    hooks.port_error = [&](const std::string& text) { notices.push_back(text); };
    hooks.connected = [&](TUSB_CAN& w) { w.set_trace(trace.get()); };
    std::unique_ptr<TUSB_CAN> worker;
    const AutoResult r = Download_Auto(rq, hooks, worker);
    worker.reset();
    held.reset();
    trace.reset();
    ASSERT_EQ(sim.stop(), 0);

    std::string all_notices;
    for (const auto& n : notices) all_notices += n + "\n";
    EXPECT_EQ(static_cast<int>(r.exit), static_cast<int>(row.exit)) << all_notices << slurp(dir / "trace.txt");
    if (!row.notice.empty()) EXPECT_NE(all_notices.find(row.notice), std::string::npos) << all_notices;
    const auto c = sim.counters();
    if (row.go_to_app >= 0) EXPECT_EQ(c.at("go_to_app"), row.go_to_app);
    if (row.nothing_sent) {
        // The SLCAN adapter is asked at once whether it answers; no frame goes.
        if (!row.slcan) EXPECT_EQ(c.at("setup_lines"), 0);
        EXPECT_EQ(c.at("frames_sent") + c.at("frames_not_sent"), 0);
    }
    if (row.exact) {
        EXPECT_EQ(sim.dumped("firmware.bin").substr(0, fw.size()), fw);
        EXPECT_EQ(sim.dumped("config.bin").substr(0, cfg.size()), cfg);
        EXPECT_EQ(e2e::le32(sim.dumped("fw_record.bin"), 8), e2e::byte_sum(fw));
    }
    EXPECT_EQ(e2e::read_back_files(dir.path()), 0);
    if (!row.trace_has.empty()) EXPECT_NE(slurp(dir / "trace.txt").find(row.trace_has), std::string::npos);
    if (r.exit == ToolExit::Protection_Refused || r.exit == ToolExit::Device_Not_Found)
        EXPECT_EQ(c.at("command_02") + c.at("command_0B"), 0);
    if (row.exit == ToolExit::Write_Error && c.at("command_02") > 0)
        EXPECT_NE(all_notices.find("stays in its bootloader"), std::string::npos) << all_notices;
}

std::vector<Row> rows()
{
    std::vector<Row> v;
    // One lost or one garbled answer anywhere in the run costs a retry, never a byte.
    for (int n = 1; n <= kAnswersInRun; ++n) {
        v.push_back({"DropAnswer" + std::to_string(n), {"--drop-answer", std::to_string(n)}});
        v.push_back({"CorruptAnswer" + std::to_string(n), {"--corrupt-answer", std::to_string(n)}});
    }
    Row r;
    r = {"FirmwarePastItsArea", {}, 391168, ToolExit::Image_Refused, false, 0, "Firmware image refused"};
    r.nothing_sent = true;
    v.push_back(r);
    r = {"EmptyFirmware", {}, 0, ToolExit::Image_Refused, false, 0, "the image is empty"};
    r.nothing_sent = true;
    v.push_back(r);
    r = {"ConfigurationPastItsArea", {}, 130, ToolExit::Image_Refused, false, 0, "Configuration image refused"};
    r.config = 0x10800;
    r.nothing_sent = true;
    v.push_back(r);
    v.push_back({"DeviceCheckInTwoParts", {"--split-boot-answer", "20"}});
    r = {"StrayReportsAfterReads", {"--answer-tail", "2", "--answer-tail-ms", "3"}};
    r.trace_has = " stray reports)";
    v.push_back(r);
    // Short waits: the late tail of a read answer must not start the next one.
    r = {"StrayReportsShortWaits", {"--answer-tail", "3", "--answer-tail-ms", "2", "--interleave"}};
    r.trace_has = " stray reports)";
    r.prepare = [](const fs::path&, Timing& t) {
        t.line_pause = 0ms;
        t.poll_pause = 1ms;
        t.silence_quiet_polls = 1;
    };
    v.push_back(r);
    r = {"ReadOnlyReadBackFile", {}, 130, ToolExit::Ok, true, 1, "USB7.b79: "};
    // A folder where the read-back file would go: it cannot be written, the
    // comparison is made in memory all the same.
    r.prepare = [](const fs::path& dir, Timing&) { fs::create_directory(dir / "USB7.b79"); };
    v.push_back(r);
    r = {"ReadBackDiffers", {"--corrupt-byte", "8010"}, 130, ToolExit::Verify_Mismatch, false, 0,
         "first difference at 0x8010: wrote "};
    v.push_back(r);
    // The device hangs after two firmware blocks: it stays in its bootloader.
    r = {"HalfWrittenFirmware", {"--stop-after", "4"}, 130, ToolExit::Write_Error, false, 0, "stays in its bootloader"};
    r.prepare = [](const fs::path&, Timing& t) { t.block_retry_limit = 2; };
    v.push_back(r);
    r = {"PortInUse", {}, 130, ToolExit::Port_Error, false, 0, "port in use"};
    r.nothing_sent = true;
    v.push_back(r);

    // Bad weather, at the line pace and at the adaptive pace.
    for (const bool adaptive : {false, true}) {
        const std::string pace = adaptive ? "Adaptive" : "LinePace";
        auto at_pace = [adaptive](std::function<void(Timing&)> more = {}) {
            return [adaptive, more](const fs::path&, Timing& t) {
                if (adaptive) t.pace_mode = PaceMode::Adaptive;
                if (more) more(t);
            };
        };
        // A device that misses frames closer than 1 ms: the line pace here
        // is 8 ms, and the adaptive pace must slow down to be found at all.
        r = {"DeviceNeedsSlowFrames" + pace, {"--strict-pacing", "1"}, 1000};
        r.prepare = at_pace([](Timing& t) { t.line_pause = 8ms; });
        // Go-to-application has no answer: on a loaded machine devsim may
        // read two of its frames at once and miss one, which nothing can tell.
        r.go_to_app = -1;
        v.push_back(r);
        // Stray reports from the device's identifier, 30 ms after every read
        // answer: they land in later exchanges and never become data.
        r = {"StrayReportsLater" + pace, {"--answer-tail", "2"}, 4000};
        r.trace_has = " stray reports)";
        r.prepare = at_pace();
        v.push_back(r);
        // Every third answer lost.
        r = {"EveryThirdAnswerLost" + pace, {"--drop-every", "3"}, 1000};
        r.prepare = at_pace();
        v.push_back(r);
        // Every seventh answer's data changed into other hex digits on the
        // way: read again, never called a difference.
        r = {"EverySeventhAnswerSpoiledSilently" + pace, {"--corrupt-every", "7", "--corrupt-silent"}, 5000};
        r.prepare = at_pace();
        v.push_back(r);
        // Every read changes: the line is called unreliable, and the device,
        // written to, stays in its bootloader.
        r = {"EveryReadSpoiled" + pace, {"--corrupt-every", "1", "--corrupt-silent"}, 1000, ToolExit::Write_Error,
             false, 0, "the line spoils the data"};
        r.prepare = at_pace();
        v.push_back(r);
        // Every answer lost: the search ends within its bounds, nothing written.
        r = {"EveryAnswerLost" + pace, {"--drop-every", "1"}, 1000, ToolExit::Device_Not_Found, false, 0};
        r.prepare = at_pace();
        v.push_back(r);
    }
    // A protection word that is refused leaves the device running its
    // application; one spoiled answer to its read is read again.
    r = {"ProtectionRefused", {"--protection", "12345678"}, 130, ToolExit::Protection_Refused, false, 1};
    v.push_back(r);
    v.push_back({"ProtectionAnswerSpoiledOnce", {"--corrupt-answer", "2", "--corrupt-silent"}});
    // Every row again over the SLCAN adapter.
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        Row over_slcan = v[i];
        over_slcan.name = "Slcan" + over_slcan.name;
        over_slcan.slcan = true;
        v.push_back(std::move(over_slcan));
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

} // namespace
