#include "devsim/options.h"

#include <gtest/gtest.h>

namespace {

using devsim::parse_options;

TEST(Options, DefaultsAreA250kDeviceWithProtection0)
{
    const auto p = parse_options({"--link", "/tmp/x"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.link, "/tmp/x");
    EXPECT_EQ(p.options.baud_index, 8);
    EXPECT_EQ(p.options.sim.device_bit_rate, 250000u);
    EXPECT_EQ(p.options.sim.protection, 0u);
    EXPECT_TRUE(p.options.sim.device_present);
    EXPECT_TRUE(p.options.watch_stdin);
    EXPECT_FALSE(p.options.dump_dir);
}

TEST(Options, EveryOptionReachesItsSetting)
{
    const auto p = parse_options({"--link", "L", "--baud-index", "1", "--protection", "0xDEADBEEF", "--no-device",
                                  "--dump-dir", "D", "--no-stdin", "--drop-every", "3", "--corrupt-every", "4",
                                  "--interleave", "--delay-ms", "50", "--stop-after", "7", "--close-after", "9",
                                  "--corrupt-byte", "8045", "--boot-start-ms", "3000", "--trace"});
    ASSERT_EQ(p.error, "");
    const auto& o = p.options;
    EXPECT_EQ(o.sim.device_bit_rate, 5000u);
    EXPECT_EQ(o.sim.protection, 0xDEADBEEFu);
    EXPECT_FALSE(o.sim.device_present);
    EXPECT_EQ(o.dump_dir, "D");
    EXPECT_FALSE(o.watch_stdin);
    EXPECT_EQ(o.sim.answer_faults.drop_every, 3u);
    EXPECT_EQ(o.sim.answer_faults.corrupt_every, 4u);
    EXPECT_TRUE(o.sim.answer_faults.interleave);
    EXPECT_EQ(o.sim.answer_faults.delay.count(), 50);
    EXPECT_EQ(o.sim.device_faults.stop_after, 7u);
    EXPECT_EQ(o.sim.answer_faults.close_after, 9u);
    EXPECT_EQ(o.sim.device_faults.corrupt_byte, 0x8045u);
    EXPECT_EQ(o.sim.boot_start.count(), 3000);
    EXPECT_TRUE(o.trace);
}

TEST(Options, BitRateIndicesFollowTheirNames)
{
    const std::uint32_t rates[] = {5000, 10000, 20000, 50000, 62500, 100000, 125000, 250000, 500000, 800000, 1000000};
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(parse_options({"--link", "L", "--baud-index", std::to_string(i)}).options.sim.device_bit_rate,
                  rates[i - 1]);
}

class BadCommandLines : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadCommandLines, AreRefusedWithAReason)
{
    EXPECT_NE(parse_options(GetParam()).error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLines,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--link"},
                      std::vector<std::string>{"--link", "L", "--baud-index", "0"},
                      std::vector<std::string>{"--link", "L", "--baud-index", "12"},
                      std::vector<std::string>{"--link", "L", "--baud-index", "8x"},
                      std::vector<std::string>{"--link", "L", "--protection", "1FFFFFFFF"},
                      std::vector<std::string>{"--link", "L", "--protection", "xyz"},
                      std::vector<std::string>{"--link", "L", "--drop-every", "0"},
                      std::vector<std::string>{"--link", "L", "--delay-ms", "-5"},
                      std::vector<std::string>{"--link", "L", "--corrupt-byte"},
                      std::vector<std::string>{"--link", "L", "--frobnicate"}));

TEST(Options, HelpNamesEveryOption)
{
    const std::string help = devsim::help_text();
    for (const char* name : {"--link", "--baud-index", "--protection", "--no-device", "--dump-dir", "--no-stdin",
                             "--drop-every", "--corrupt-every", "--interleave", "--delay-ms", "--stop-after",
                             "--close-after", "--corrupt-byte", "--boot-start-ms", "--trace", "devsim ready", "devsim dumped", "firmware.bin",
                             "config.bin", "fw_record.bin", "protection.bin", "counters.txt"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    EXPECT_TRUE(parse_options({"--help"}).options.help);
}

} // namespace
