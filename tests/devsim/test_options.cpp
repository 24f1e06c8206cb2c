/*
 * Checks the simulator's command line parser: argument lists go into parse_options, and the tests
 * read back the error text and the settings it returns. An empty error means the line was
 * accepted, so the tests on longer lines assert that before they look at settings. Defaults, one
 * long line of options and small tables of cases cover what is accepted, while refused lines run
 * as one parameterized suite. The end of the file ties the help text to the option and output
 * names.
 */
#include "devsim/options.h"

#include <gtest/gtest.h>

namespace {

using devsim::parse_options;

TEST(Options, DefaultsAreA250kDeviceWithProtection0)
{
    // Nothing but the link is given, so each other value checked below is a default.
    const auto p = parse_options({"--link", "/tmp/x"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.link, "/tmp/x");
    EXPECT_EQ(p.options.baud_index, 8);
    // The rate follows from index 8, the default: the parser stores both the index and the bit
    // rate it stands for.
    EXPECT_EQ(p.options.sim.device_bit_rate, 250000u);
    EXPECT_EQ(p.options.sim.protection, 0u);
    EXPECT_TRUE(p.options.sim.device_present);
    EXPECT_TRUE(p.options.watch_stdin);
    // The directory is optional, and stays unset rather than falling back to some path.
    EXPECT_FALSE(p.options.dump_dir);
}

TEST(Options, EveryOptionReachesItsSetting)
{
    // The values differ from one another, so a setting stored in the wrong field shows up. Number
    // formats differ by option: --protection takes hex with a 0x prefix here, --corrupt-byte takes
    // bare hex digits, and the counts and times are decimal.
    const auto p = parse_options({"--link", "L", "--baud-index", "1", "--protection", "0xDEADBEEF", "--no-device",
                                  "--dump-dir", "D", "--no-stdin", "--drop-every", "3", "--corrupt-every", "4",
                                  "--interleave", "--delay-ms", "50", "--stop-after", "7", "--close-after", "9",
                                  "--corrupt-byte", "8045", "--boot-start-ms", "3000", "--trace", "--drop-answer", "2,9",
                                  "--drop-answer", "4", "--corrupt-answer", "5", "--split-boot-answer", "20",
                                  "--answer-tail", "6", "--answer-tail-ms", "40", "--corrupt-silent",
                                  "--strict-pacing", "5"});
    ASSERT_EQ(p.error, "");
    const auto& o = p.options;
    // Index 1 is the lowest one and stands for 5000 bit/s.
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
    // "8045" is read as hex although it has no prefix; as a decimal number it would be 0x1F6D.
    EXPECT_EQ(o.sim.device_faults.corrupt_byte, 0x8045u);
    EXPECT_EQ(o.sim.boot_start.count(), 3000);
    EXPECT_TRUE(o.trace);
    // A repeated --drop-answer adds to the earlier list instead of replacing it: "2,9" and then
    // "4" give 2, 4 and 9.
    EXPECT_EQ(o.sim.answer_faults.drop_answers, (std::set<std::uint64_t>{2, 4, 9}));
    EXPECT_EQ(o.sim.answer_faults.corrupt_answers, (std::set<std::uint64_t>{5}));
    EXPECT_EQ(o.sim.answer_faults.split_boot_answer.count(), 20);
    EXPECT_EQ(o.sim.answer_faults.answer_tail, 6u);
    EXPECT_EQ(o.sim.answer_faults.answer_tail_delay.count(), 40);
    EXPECT_TRUE(o.sim.answer_faults.corrupt_silent);
    EXPECT_EQ(o.sim.strict_pacing.count(), 5);
}

// One accepted command line for the wire model: the arguments that follow "--link L", and the
// settings they must lead to.
struct WireCase {
    std::vector<std::string> args;
    devsim::WireOptions expected;
};

TEST(Options, WireOptionsHaveTheirDefaultsAndReachTheirSettings)
{
    // The wire model stays off until it is asked for.
    EXPECT_FALSE(parse_options({"--link", "L"}).options.sim.wire.enabled);
    using us = std::chrono::microseconds;
    // The expected values are positional, so they depend on the field order of WireOptions:
    // enabled, serial bit rate, transmit queue, receive FIFO, frame time, flash time, USB latency.
    // Inserting a field there shifts them. The first case pins the defaults. The second puts
    // --wire last, which shows that the need for it is judged on the whole line and not option by
    // option; it also shows that a frame time of 0 is accepted.
    const WireCase cases[] = {
        {{"--wire"}, {true, 3000000, 16, 2, us(50), us(2000), us(1000)}},
        {{"--tx-queue", "4", "--rx-fifo", "1", "--serial-bit-rate", "115200", "--frame-us", "0", "--flash-us", "7000",
          "--usb-latency-us", "125", "--wire"},
         {true, 115200, 4, 1, us(0), us(7000), us(125)}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--link", "L"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto p = parse_options(args);
        // A failed assertion leaves the whole test, so the cases after it are not run.
        ASSERT_EQ(p.error, "");
        const auto& w = p.options.sim.wire;
        EXPECT_TRUE(w.enabled);
        EXPECT_EQ(w.serial_bit_rate, c.expected.serial_bit_rate);
        EXPECT_EQ(w.tx_queue, c.expected.tx_queue);
        EXPECT_EQ(w.rx_fifo, c.expected.rx_fifo);
        EXPECT_EQ(w.frame_time, c.expected.frame_time);
        EXPECT_EQ(w.flash_time, c.expected.flash_time);
        EXPECT_EQ(w.usb_latency, c.expected.usb_latency);
    }
    // Asking for limits changes two rules: --link is no longer required, and --tx-queue passes
    // without --wire because the wire model is switched on by implication. The address is hex
    // without a prefix, so "67800" means 0x67800.
    const auto limits = parse_options({"--limits", "fw.bin", "--limits-at", "67800", "--tx-queue", "4"});
    ASSERT_EQ(limits.error, "") << "no --link, and --wire implied";
    EXPECT_EQ(limits.options.limits, "fw.bin");
    EXPECT_EQ(limits.options.limits_at, 0x67800u);
    EXPECT_TRUE(limits.options.sim.wire.enabled);
}

TEST(Options, BitRateIndicesFollowTheirNames)
{
    // Indices count from 1 while the array counts from 0, hence rates[i - 1]: index 8 reads
    // rates[7], which is 250000. A change of the parser's table has to be repeated here.
    const std::uint32_t rates[] = {5000, 10000, 20000, 50000, 62500, 100000, 125000, 250000, 500000, 800000, 1000000};
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(parse_options({"--link", "L", "--baud-index", std::to_string(i)}).options.sim.device_bit_rate,
                  rates[i - 1]);
}

// The parameter is a complete argument list, so a new refusal needs one more vector in the list
// below and no new test.
class BadCommandLines : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadCommandLines, AreRefusedWithAReason)
{
    // Any reason will do: the wording is not compared, so messages can change freely, but a line
    // refused for a different reason than intended passes too.
    EXPECT_NE(parse_options(GetParam()).error, "");
}

// Many cases sit just outside a bound: baud index 0 and 12 around the valid 1 to 11, serial bit
// rate 299, flash time 10000001, answer tail 1001. "1FFFFFFFF" needs 33 bits and does not fit the
// 32-bit protection word. Others check that a number must be used up to its last character ("8x",
// "3M", "1e3", "5ms"), that lists have no empty items ("3," and "3,,4"), and that an option at the
// end of the line is not left without its value.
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
                      std::vector<std::string>{"--link", "L", "--frobnicate"},
                      // the wire model's settings: only with --wire, each within its bounds
                      std::vector<std::string>{"--link", "L", "--tx-queue", "4"},
                      std::vector<std::string>{"--link", "L", "--wire", "--tx-queue", "0"},
                      std::vector<std::string>{"--link", "L", "--wire", "--rx-fifo", "0"},
                      std::vector<std::string>{"--link", "L", "--wire", "--rx-fifo", "-1"},
                      std::vector<std::string>{"--link", "L", "--wire", "--serial-bit-rate", "299"},
                      std::vector<std::string>{"--link", "L", "--wire", "--serial-bit-rate", "3M"},
                      std::vector<std::string>{"--link", "L", "--wire", "--flash-us", "10000001"},
                      std::vector<std::string>{"--link", "L", "--wire", "--frame-us", "1e3"},
                      std::vector<std::string>{"--link", "L", "--wire", "--usb-latency-us"},
                      std::vector<std::string>{"--limits"},
                      std::vector<std::string>{"--link", "L", "--drop-answer", "0"},
                      std::vector<std::string>{"--link", "L", "--drop-answer", "3,"},
                      std::vector<std::string>{"--link", "L", "--corrupt-answer", "3,,4"},
                      std::vector<std::string>{"--link", "L", "--answer-tail", "1001"},
                      std::vector<std::string>{"--link", "L", "--strict-pacing", "5ms"},
                      std::vector<std::string>{"--limits", "f", "--limits-at", "G"},
                      // the traffic's seed: a number, and only with the traffic
                      std::vector<std::string>{"--link", "L", "--n2k-seed", "3"},
                      std::vector<std::string>{"--link", "L", "--n2k-traffic", "--n2k-seed", "x"},
                      std::vector<std::string>{"--link", "L", "--n2k-traffic", "--n2k-seed"}));

TEST(Options, TrafficIsOffUnlessAskedForAndItsSeedDefaultsTo1)
{
    // One setting carries both facts: it is false when there is no traffic, and holds the seed
    // when there is.
    EXPECT_FALSE(parse_options({"--link", "L"}).options.sim.n2k_traffic);
    EXPECT_EQ(parse_options({"--link", "L", "--n2k-traffic"}).options.sim.n2k_traffic, 1u);
    // The seed may come before the option it depends on, as with --wire above; without
    // --n2k-traffic anywhere on the line it is refused.
    EXPECT_EQ(parse_options({"--link", "L", "--n2k-seed", "42", "--n2k-traffic"}).options.sim.n2k_traffic, 42u);
}

TEST(Options, HelpNamesEveryOption)
{
    // The search is for plain substrings, so "--limits" would also be found inside "--limits-at".
    // The list goes beyond options to the lines devsim prints, the files it dumps and the counter
    // names, which makes the help text the place where a rename must be repeated.
    const std::string help = devsim::help_text();
    for (const char* name : {"--link", "--baud-index", "--protection", "--no-device", "--dump-dir", "--no-stdin",
                             "--drop-every", "--corrupt-every", "--interleave", "--delay-ms", "--stop-after",
                             "--close-after", "--corrupt-byte", "--boot-start-ms", "--trace", "devsim ready", "devsim dumped", "firmware.bin",
                             "config.bin", "fw_record.bin", "protection.bin", "counters.txt", "--wire",
                             "--serial-bit-rate", "--tx-queue", "--rx-fifo", "--frame-us", "--flash-us",
                             "--usb-latency-us", "--limits", "--limits-at", "tx_queue_drops", "rx_fifo_drops",
                             "bus_time_us", "bus_load_percent", "exchange_CC_repeated", "--drop-answer",
                             "--corrupt-answer", "--split-boot-answer", "--answer-tail", "--answer-tail-ms",
                             "--corrupt-silent", "--strict-pacing", "frames_too_close", "--n2k-traffic", "--n2k-seed",
                             "\"L\" opens it"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    // Help is recognised without --link; the error text is not looked at here.
    EXPECT_TRUE(parse_options({"--help"}).options.help);
}

} // namespace
