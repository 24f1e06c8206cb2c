// The update tool over the adapters the PORT item names: the converter as it
// stands, "slcan:DEVICE" for an SLCAN adapter (devsim --adapter slcan). A
// clean run with each way an SLCAN adapter acknowledges a frame, and the
// adapters that must stop the run with exit 7 before any frame reaches the
// device.
#include "auto_run_support.h"
#include "support/pty.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Fixture for the adapter tests: each test gets its own temporary folder holding both image files,
// the trace, the tool's settings folder and whatever the simulator leaves there.
class Adapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        spit(dir / "fw.sim", firmware);
        spit(dir / "bank.bin", bank);
    }

    // Runs the tool to its end and returns its exit status; `output` is overwritten, so one string
    // can serve several runs. Both images are written and read back, and bit-rate item "0" makes
    // the tool search for the device. `options` go last, after the fixed arguments.
    int run_update(const std::string& port, std::vector<std::string> options, std::string& output)
    {
        std::vector<std::string> argv = {e2e::bin("CAN_40918_Update"), "--no-window", port, "0", "FW", "FR", "PW", "PR",
                                         (dir / "fw.sim").string(), (dir / "bank.bin").string(), "--fast",
                                         "--trace", (dir / "trace.txt").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        // Error text is merged into the output, so a test finds a refusal whichever stream carries
        // it. XDG_CONFIG_HOME points into the temporary folder, which keeps the settings of
        // whoever runs the tests out of the result.
        ChildProcess tool(argv, {ChildProcess::Errors::Merge, false, {"XDG_CONFIG_HOME=" + (dir / "conf").string()}});
        const int status = tool.wait_exit(120s);
        output = tool.output();
        return status;
    }

    TempDir dir;
    std::string firmware = e2e::pattern_bytes(300, 40);
    std::string bank = e2e::pattern_bytes(200, 41);
};

TEST_F(Adapters, SlcanWritesExactlyWhicheverWayTheAdapterAcknowledges)
{
    for (const char* ack : {"Z", "z", "cr"}) {
        SCOPED_TRACE(ack);
        // A new simulator for each acknowledgement, so the counters checked below start again from
        // zero. Index 9 is the 500 kbit/s that --try-first names.
        DevsimProcess sim(dir.path(), {"--adapter", "slcan", "--slcan-ack", ack, "--baud-index", "9"});
        std::string out;
        ASSERT_EQ(run_update("slcan:" + sim.link().string(), {"--try-first", "500000"}, out), 0) << out;
        EXPECT_NE(out.find("Device found at 500 kbit/s\n"), std::string::npos) << out;
        // Stopped before its dumps and counters are read, so they can no longer change.
        ASSERT_EQ(sim.stop(), 0);
        EXPECT_EQ(sim.dumped("firmware.bin").substr(0, firmware.size()), firmware);
        EXPECT_EQ(sim.dumped("config.bin").substr(0, bank.size()), bank);
        const auto c = sim.counters();
        EXPECT_EQ(c.at("ignored_lines"), 1); // the first "C", asked whether it answers: it was closed
        EXPECT_EQ(c.at("go_to_app"), 1);
        const std::string trace = slurp(dir / "trace.txt");
        // In SLCAN, S6 selects 500 kbit/s, and T opens an extended frame: eight hex digits of
        // identifier (020559FE), then the data length (8).
        EXPECT_NE(trace.find("> S6\n"), std::string::npos);
        EXPECT_NE(trace.find("> T020559FE8"), std::string::npos);
        EXPECT_EQ(trace.find("SEND_PACKET"), std::string::npos);
    }
}

TEST_F(Adapters, SlcanSearchLeavesOutTheRatesWithoutACode)
{
    DevsimProcess sim(dir.path(), {"--adapter", "slcan", "--baud-index", "6"});
    std::string out;
    ASSERT_EQ(run_update("slcan:" + sim.link().string(), {}, out), 0) << out;
    EXPECT_NE(out.find("Device found at 100 kbit/s\n"), std::string::npos) << out;
    const std::string trace = slurp(dir / "trace.txt");
    // Index 5 is the gap in the order: 62500 bit/s has no SLCAN code. The device sits at index 6,
    // third in the list, so the search has to get past the gap to find it.
    EXPECT_NE(trace.find("search at bit-rate index 0, order 3 4 6 7 8 9 10 11\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("62500"), std::string::npos);

    // A rate it has no code for, asked for by name: refused before the port opens.
    EXPECT_EQ(run_update("slcan:" + sim.link().string(), {"--try-first", "62500"}, out), 64) << out;
    EXPECT_NE(out.find("--try-first 62500: the SLCAN adapter cannot be set to this bit rate; it can be set to "
                       "10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000 bit/s"),
              std::string::npos)
        << out;
}

TEST_F(Adapters, AnAdapterThatCannotServeEndsWithExitSevenBeforeAnyFrame)
{
    struct Case {
        const char* name;
        std::vector<std::string> devsim; // empty: no simulator (the port is a bare terminal or none)
        // Joined to the simulator's link to form the port. The two values without a colon, "slcan"
        // and "socketcan", are markers that select a fixed port text instead.
        std::string prefix;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"UnknownPrefix", {"--adapter", "slcan"}, "lawicel:", "unknown adapter \"lawicel:\""},
        {"BelToEveryLine", {"--adapter", "slcan", "--slcan-refuse"}, "slcan:", "refuses the SLCAN bit-rate command"},
        {"TheConverterIsNoSlcanAdapter", {}, "slcan:", "does not answer: no reply to the SLCAN close command"},
        {"NoSlcanDeviceNamed", {"--adapter", "slcan"}, "slcan", "names no device after \"slcan:\""},
        {"NoSuchSocketCanInterface", {}, "socketcan", "socketcan:orchnone0: no such network interface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A simulator runs for each case, even where the port given to the tool does not lead to
        // it, so there are counters to read at the end. An empty option list starts it without the
        // SLCAN adapter, which is what the converter case needs.
        DevsimProcess sim(dir.path(), c.devsim);
        const std::string port = c.prefix == "slcan"       ? std::string("slcan:")
                                 : c.prefix == "socketcan" ? std::string("socketcan:orchnone0")
                                                           : c.prefix + sim.link().string();
        std::string out;
        EXPECT_EQ(run_update(port, {}, out), 7) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        ASSERT_EQ(sim.stop(), 0);
        const auto counters = sim.counters();
        // Sent and unsent frames are added so that a frame the simulator received but could not
        // pass on also fails the test.
        EXPECT_EQ(counters.at("frames_sent") + counters.at("frames_not_sent"), 0);
    }
}

TEST_F(Adapters, AnSlcanAdapterThatSaysNothingEndsWithExitSeven)
{
    Pty silent; // nobody answers on the far side
    std::string out;
    EXPECT_EQ(run_update("slcan:" + silent.path(), {}, out), 7) << out;
    EXPECT_NE(out.find("does not answer"), std::string::npos) << out;
    // Read once the tool has ended. Set-up commands may appear here, but a T would begin an
    // extended frame, and none may go out before the adapter has answered.
    const std::string heard = silent.read_for(100ms, 2s);
    EXPECT_EQ(heard.find('T'), std::string::npos) << heard;
}

} // namespace
