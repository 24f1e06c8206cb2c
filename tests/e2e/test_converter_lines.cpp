// A whole automatic run over the converter at the 10 ms line pace: the
// search (the in-bootloader question, one bit rate), the protection word,
// firmware and configuration written and read back, go-to-application.
// The lines the tool sends, in order, are compared with the lines recorded
// from the tool before its bootloader spoke through the CAN channel seam
// (converter_run_lines.txt): the converter must see the same bytes.
#include "auto_run_support.h"
#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/link/trace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The text of every "sent" line of a trace ("000012.345678 > TEXT").
std::vector<std::string> sent_lines(const std::string& trace)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(" > ");
        if (at != std::string::npos && at == 13) lines.push_back(line.substr(at + 3));
    }
    return lines;
}

std::vector<std::string> file_lines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ConverterLines, AWholeRunAtTheLinePaceSendsTheRecordedLines)
{
    TempDir dir;
    spit(dir / "fw.sim", e2e::pattern_bytes(130, 21));
    spit(dir / "bank.bin", e2e::pattern_bytes(100, 22));
    DevsimProcess sim(dir.path(), {"--baud-index", "8"});

    AutoRequest rq;
    rq.Com_Port = sim.link().string();
    rq.CAN_Baud = 0;
    rq.try_first = 8;
    rq.PFirm = rq.PRFirm = rq.PProj = rq.PRProj = true;
    rq.Firm_File = dir / "fw.sim";
    rq.Proj_File = dir / "bank.bin";
    // The 10 ms line pace; the other pauses short, and the answer waits long
    // enough for a loaded machine (they change when the lines go, not which).
    rq.timing = Timing::fast();
    rq.timing.line_pause = 10ms;
    rq.timing.pace_mode = PaceMode::Standard;
    rq.timing.settle_empty_poll_limit = rq.timing.settle_poll_limit = 900;
    rq.timing.silence_empty_poll_limit = 500;
    rq.timing.silence_poll_limit = 1000;
    rq.timing.boot_probe_wait = 300ms;

    std::string why;
    auto trace = Trace::open((dir / "trace.txt").string(), why);
    ASSERT_TRUE(trace) << why;
    AutoHooks hooks;
    hooks.stamp = [] { return std::string("7"); };
    hooks.connected = [&](TUSB_CAN& w) { w.set_trace(trace.get()); };
    std::unique_ptr<TUSB_CAN> worker;
    const AutoResult r = Download_Auto(rq, hooks, worker);
    worker.reset();
    trace.reset();
    ASSERT_EQ(sim.stop(), 0);
    ASSERT_EQ(static_cast<int>(r.exit), 0) << slurp(dir / "trace.txt");

    const std::vector<std::string> sent = sent_lines(slurp(dir / "trace.txt"));
    const fs::path recorded = fs::path(ORCH_SOURCE_DIR) / "tests/e2e/converter_run_lines.txt";
    if (std::getenv("ORCH_RECORD_CONVERTER_LINES")) {
        std::ofstream out(recorded);
        for (const auto& line : sent) out << line << '\n';
    }
    const std::vector<std::string> expected = file_lines(recorded);
    ASSERT_FALSE(expected.empty()) << recorded;
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(sent[i], expected[i]) << "line " << i + 1;
}

} // namespace
