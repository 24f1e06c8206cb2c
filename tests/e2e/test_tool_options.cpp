// The update tool's own options on the command line against the simulated
// device: --trace, --pace, --read-config and a port that is in use.
#include "auto_run_support.h"
#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/link/serial_port.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ToolOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        spit(dir / "fw.sim", firmware);
        spit(dir / "bank.bin", bank);
    }

    // The tool with FW FR PW PR on the simulator's port and the given options.
    int run_update(DevsimProcess& sim, std::vector<std::string> options, std::string& output)
    {
        std::vector<std::string> argv = {e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "8",
                                         "FW", "FR", "PW", "PR", (dir / "fw.sim").string(), (dir / "bank.bin").string(),
                                         "--fast"};
        argv.insert(argv.end(), options.begin(), options.end());
        ChildProcess tool(argv, {ChildProcess::Errors::Merge});
        const int status = tool.wait_exit(120s);
        output = tool.output();
        return status;
    }

    int run_read_config(DevsimProcess& sim, const fs::path& out, std::string& output)
    {
        ChildProcess tool({e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "0", "--read-config",
                          out.string(), "--fast"},
                         {ChildProcess::Errors::Merge});
        const int status = tool.wait_exit(120s);
        output = tool.output();
        return status;
    }

    // A configuration image whose parameter section's checksum holds.
    static std::string valid_bank()
    {
        std::string b = e2e::pattern_bytes(4096, 31);
        std::uint32_t sum = 0;
        for (std::size_t i = 2048; i < 4092; ++i) sum += static_cast<unsigned char>(b[i]);
        for (int i = 0; i < 4; ++i) b[4092 + static_cast<std::size_t>(i)] = static_cast<char>(sum >> (8 * i));
        return b;
    }

    TempDir dir;
    std::string firmware = e2e::pattern_bytes(300, 30);
    std::string bank = valid_bank();
};

TEST_F(ToolOptions, TraceHoldsEveryLineAndEveryRequestWithItsOutcome)
{
    // Answers: the in-boot query, the protection word twice, then the blocks.
    DevsimProcess sim(dir.path(), {"--drop-answer", "5"});
    std::string out;
    EXPECT_EQ(run_update(sim, {"--trace", (dir / "trace.txt").string()}, out), 0) << out;
    EXPECT_NE(out.find("Pace: standard (1000 us per line)\n"), std::string::npos) << out;
    ASSERT_EQ(sim.stop(), 0);
    const std::string trace = slurp(dir / "trace.txt");
    const std::regex entry(R"(\d{6}\.\d{6} [<>=] [^\n]*\n)");
    EXPECT_EQ(std::regex_replace(trace, entry, ""), "");
    EXPECT_NE(trace.find("> DISABLE BIN MODE\n"), std::string::npos);
    EXPECT_NE(trace.find("> SEND_PACKET=220559FE"), std::string::npos);
    EXPECT_NE(trace.find("< PR=220559FF "), std::string::npos);
    EXPECT_NE(trace.find("= request: write 300 bytes in 5 blocks at 0x008000\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("= no valid answer for 02 at 0x008040\n"), std::string::npos) << trace; // the dropped one
    // The dropped answer costs one retry; a busy machine (a sanitizer build)
    // may add late answers of its own, never fewer.
    std::smatch done;
    ASSERT_TRUE(std::regex_search(trace, done, std::regex(R"(= end: done \(5 commands, (\d+) retries)"))) << trace;
    EXPECT_GE(std::stoi(done[1].str()), 1) << trace;
    EXPECT_NE(trace.find("= request: go to application\n"), std::string::npos);
}

TEST_F(ToolOptions, BadValuesAreRefusedBeforeAnythingIsSent)
{
    DevsimProcess sim(dir.path(), {});
    std::string out;
    for (const char* pace : {"-3", "fast", "1e9", "99999999"}) {
        EXPECT_EQ(run_update(sim, {"--pace", pace}, out), 64) << pace;
        EXPECT_NE(out.find("--pace"), std::string::npos) << out;
    }
    EXPECT_EQ(run_update(sim, {"--trace", (dir / "no" / "trace.txt").string()}, out), 64);
    EXPECT_NE(out.find("trace.txt"), std::string::npos) << out;
    ASSERT_EQ(sim.stop(), 0);
    EXPECT_EQ(sim.counters().at("setup_lines"), 0);
}

TEST_F(ToolOptions, AdaptivePaceEndsExactAndSaysWhereItSettled)
{
    DevsimProcess sim(dir.path(), {"--corrupt-every", "7"});
    std::string out;
    EXPECT_EQ(run_update(sim, {"--pace", "adaptive"}, out), 0) << out;
    EXPECT_NE(out.find("Pace: adaptive (now "), std::string::npos) << out;
    ASSERT_EQ(sim.stop(), 0);
    EXPECT_TRUE(sim.dumped("firmware.bin").substr(0, firmware.size()) == firmware);
    EXPECT_TRUE(sim.dumped("config.bin") == bank);
}

TEST_F(ToolOptions, ReadConfigGetsTheConfigurationBackAndChecksIt)
{
    DevsimProcess sim(dir.path(), {"--baud-index", "7"});
    std::string out;
    // Nothing written yet: unwritten memory reads FF, whose checksum does not hold.
    EXPECT_EQ(run_read_config(sim, dir / "blank.bin", out), 9) << out;
    EXPECT_NE(out.find("checksum does not hold"), std::string::npos) << out;
    EXPECT_EQ(slurp(dir / "blank.bin"), std::string(4096, '\xFF'));

    ChildProcess update({e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "7", "NO", "NO", "PW", "PR",
                       "", (dir / "bank.bin").string(), "--fast"});
    ASSERT_EQ(update.wait_exit(120s), 0) << update.output();
    ASSERT_TRUE(sim.dump());
    // The update's 65 blocks, and any block asked again after a late answer.
    const long written = sim.counters().at("command_02");
    EXPECT_GE(written, 65);

    EXPECT_EQ(run_read_config(sim, dir / "back.bin", out), 0) << out;
    EXPECT_NE(out.find("Configuration checksum holds"), std::string::npos) << out;
    EXPECT_NE(out.find("Device found at 125 kbit/s"), std::string::npos) << out;
    EXPECT_TRUE(slurp(dir / "back.bin") == bank);
    ASSERT_EQ(sim.stop(), 0);
    const auto c = sim.counters();
    EXPECT_EQ(c.at("command_02"), written); // reading wrote nothing
    EXPECT_EQ(c.at("go_to_app"), 3);   // after each read and after the update
}

// The search tries the rate given first, then the rate last found on the
// port, and names the rate only when a boot request at it was answered.
TEST_F(ToolOptions, SearchOrderTryFirstRememberedRateAndFoundInItsBootloader)
{
    DevsimProcess sim(dir.path(), {"--baud-index", "4"});
    const fs::path trace = dir / "trace.txt";
    auto configure = [&](std::vector<std::string> extra, std::string& out) {
        std::vector<std::string> argv = {e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "0", "NO",
                                         "NO", "PW", "NO", "", (dir / "bank.bin").string(), "--fast", "--trace",
                                         trace.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ChildProcess tool(argv, {ChildProcess::Errors::Merge, false, {"XDG_CONFIG_HOME=" + (dir / "conf").string()}});
        const int status = tool.wait_exit(120s);
        out = tool.output();
        return status;
    };
    const std::string remembered_order = "search at bit-rate index 0, order 4 8 3 5 6 7 9 10 11";
    std::string out;
    ASSERT_EQ(configure({"--try-first", "50000"}, out), 0) << out;
    EXPECT_NE(out.find("Device found at 50 kbit/s\n"), std::string::npos) << out;
    EXPECT_NE(slurp(trace).find(remembered_order), std::string::npos);
    EXPECT_NE(slurp(trace).find("search: device found at 50 kbit/s"), std::string::npos);
    EXPECT_EQ(slurp(dir / "conf" / "Orchestor" / "CAN_40918_Update.rates"),
              "4 " + fs::canonical(sim.link()).string() + "\n");

    ASSERT_EQ(configure({}, out), 0) << out; // the remembered rate first
    EXPECT_NE(slurp(trace).find(remembered_order), std::string::npos);
    ASSERT_TRUE(sim.dump());
    EXPECT_EQ(sim.counters().at("boot_requests_missed"), 0); // each found at the first try

    // Left in its bootloader (a search alone puts it there): found without a
    // boot request, and no rate named.
    {
        auto w = std::make_unique<TUSB_CAN>(sim.link().string(), Timing::fast());
        w->start();
        ASSERT_TRUE(w->wait_open(10s));
        ASSERT_EQ(w->Search_Slave(4), 4);
    }
    ASSERT_EQ(configure({}, out), 0) << out;
    EXPECT_NE(out.find("Device found in its bootloader\n"), std::string::npos) << out;
    EXPECT_NE(slurp(trace).find("search: device found in its bootloader"), std::string::npos);
    ASSERT_TRUE(sim.dump());
    EXPECT_EQ(sim.counters().at("boot_requests"), 3);

    // A rate the converter cannot be set to: nothing is sent.
    EXPECT_EQ(configure({"--try-first", "300000"}, out), 64) << out;
    EXPECT_NE(out.find("it can be set to 5000, 10000, 20000, 50000, 62500, 100000, 125000, 250000, 500000, "
                       "800000, 1000000 bit/s"),
              std::string::npos)
        << out;
    EXPECT_EQ(configure({"--try-first", "fast"}, out), 64) << out;
}

TEST_F(ToolOptions, ReadConfigIntoAFolderThatCannotTakeItFailsClearly)
{
    DevsimProcess sim(dir.path(), {});
    fs::create_directory(dir / "taken.bin");
    std::string out;
    EXPECT_EQ(run_read_config(sim, dir / "taken.bin", out), 5) << out;
    EXPECT_NE(out.find("taken.bin"), std::string::npos) << out;
}

TEST_F(ToolOptions, APortInUseIsRefusedWithExitSeven)
{
    DevsimProcess sim(dir.path(), {});
    const auto held = open_serial_port(sim.link().string(), Timing::fast());
    std::string out;
    EXPECT_EQ(run_update(sim, {}, out), 7) << out;
    EXPECT_NE(out.find("port in use"), std::string::npos) << out;
}

} // namespace
