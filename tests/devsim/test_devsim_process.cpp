/*
 * Runs devsim as a child process and checks it from outside: through the pseudo-terminal behind
 * its link, its output lines, signals, exit status and dump files. start() waits for the ready
 * line, and only then can the link be opened as a port. enter_boot() then sets up the converter
 * and asks for boot, after which command() sends a command and collects its reports. Dump files
 * are read only after the "devsim dumped" line or the exit, since a signal is handled at a moment
 * the test can't know.
 */
#include "devsim/protocol_lines.h"
#include "support/child_process.h"
#include "support/devsim_process.h"
#include "support/pty.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <thread>

namespace {

using namespace devsim_test;
namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;
// An upper limit, not a pause: the loops that use it stop as soon as they have what they want, so
// its length costs time only when a test fails.
constexpr Ms kDeadline{15000};

// devsim with these arguments, as a program: nothing waited for.
std::unique_ptr<ChildProcess> devsim(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{devsim_exe().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(argv);
}

// Reads until `count` reports arrived (or the deadline), then for a short
// quiet spell so surplus output would be seen too.
std::string read_reports(Pty& port, std::size_t count, Ms quiet = Ms(150))
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    // Counts only reports whose line has ended, so one cut in two by a read doesn't count yet:
    // "PR=...\r\nPR=2205" gives 1.
    auto complete = [&] {
        std::size_t n = 0;
        for (auto at = got.find("PR="); at != std::string::npos; at = got.find("PR=", at + 3))
            if (got.find('\n', at) != std::string::npos) ++n;
        return n;
    };
    while (complete() < count && std::chrono::steady_clock::now() < end) port.read_some(got, Ms(100));
    while (port.read_some(got, quiet)) {
    }
    return got;
}

class DevsimRun : public ::testing::Test {
protected:
    // Declared before link and dumps, whose initialisers use it.
    TempDir dir;
    fs::path link = dir / "ttyDEVSIM";
    fs::path dumps = dir / "dumps";

    std::unique_ptr<ChildProcess> start(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--link", link.string(), "--dump-dir", dumps.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto p = devsim(args);
        // EXPECT rather than ASSERT, because ASSERT_* can't be used in a function that returns a
        // value.
        EXPECT_EQ(p->line(), "devsim ready " + link.string());
        return p;
    }

    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but goes
    // on. kFastRate comes last, so the set-up and boot request still go out at 250 kbit/s and
    // later commands at 1 Mbit/s.
    static void enter_boot(Pty& port)
    {
        ASSERT_TRUE(port.write(setup_lines("0003D090") + boot_request_lines() + kFastRate));
    }

    // `expected` only says when to stop waiting. The result can be shorter (deadline passed) or
    // longer (surplus output), so callers check its size or use at(), which throws where [] would
    // read out of range.
    static std::vector<Report> command(Pty& port, const std::string& text, std::size_t expected)
    {
        EXPECT_TRUE(port.write(command_lines(text)));
        return reports(read_reports(port, expected));
    }
};

TEST_F(DevsimRun, ReadyLineNamesASymlinkToAPseudoTerminal)
{
    auto p = start();
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string().rfind("/dev/pts/", 0), 0u);
    // is_character_file() follows the link, so this also shows that the terminal behind it exists.
    EXPECT_TRUE(fs::is_character_file(link));
}

TEST_F(DevsimRun, WritesAndReadsThroughThePortAndDumpsOnSigusr1)
{
    auto p = start({"--protection", "0000ABCD"});
    Pty port(link);
    ASSERT_TRUE(port.ok());
    enter_boot(port);
    const auto in_boot = command(port, "00000000500000", 2);
    ASSERT_EQ(in_boot.size(), 2u);
    EXPECT_EQ(in_boot[1].id, "220559FF");

    std::vector<std::uint8_t> block(64);
    // The values run from C0 to FF without repeating, so bytes that were swapped, shifted or lost
    // would show in the answer.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xC0 + i);
    const auto ok = command(port, write_text(0x8040, "02", block), 1);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].text.substr(0, 4), "O.K.");
    // Each report carries four bytes as eight hex digits, so 64 bytes need 16 reports; the last
    // holds bytes 60 to 63, FC to FF.
    const auto back = command(port, read_text(0x8040, 64), 16);
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(back[0].text, "C0C1C2C3");
    EXPECT_EQ(back[15].text, "FCFDFEFF");
    EXPECT_EQ(command(port, read_text(0x78000, 16), 4).at(0).text, "0000ABCD");

    p->signal(SIGUSR1);
    EXPECT_EQ(p->line(), "devsim dumped");
    // The firmware dump starts at 0x8000 and the block was written at 0x8040, so 0x40 unwritten
    // bytes come first as FF.
    EXPECT_EQ(slurp(dumps / "firmware.bin"), std::string(0x40, '\xFF') + std::string(block.begin(), block.end()));
    EXPECT_EQ(slurp(dumps / "protection.bin"), std::string("\x00\x00\xAB\xCD", 4));
    EXPECT_EQ(slurp(dumps / "config.bin"), std::string(4096, '\xFF'));
    const std::string counters = slurp(dumps / "counters.txt");
    // command_03 is 2 because the protection area was read as well as the block. The newline in
    // each pattern keeps "=1" from matching "=10".
    for (const char* line : {"command_02=1\n", "command_03=2\n", "command_50=1\n", "boot_requests=1\n", "ignored_lines=0\n"})
        EXPECT_NE(counters.find(line), std::string::npos) << line;
}

TEST_F(DevsimRun, GarbageAndEndlessLinesDoNotStopIt)
{
    auto p = start();
    Pty port(link);
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(40918);
    std::string garbage(200000, '\0');
    for (auto& c : garbage) c = static_cast<char>(random());
    ASSERT_TRUE(port.write(garbage));
    ASSERT_TRUE(port.write(std::string(300000, 'S'))); // a line that never ends...
    // Without this line end the set-up that follows would become part of the endless line and be
    // dropped with it.
    ASSERT_TRUE(port.write("\r\n"));                   // ...until here
    enter_boot(port);
    EXPECT_EQ(command(port, "00000000500000", 2).size(), 2u);
    EXPECT_TRUE(p->running());
    p->signal(SIGUSR1);
    EXPECT_EQ(p->line(), "devsim dumped");
    // How many lines the garbage makes depends on where CR and LF fall in it, so only a count of
    // zero is ruled out.
    EXPECT_EQ(slurp(dumps / "counters.txt").find("ignored_lines=0\n"), std::string::npos);
}

struct EndCase {
    const char* name;
    int signo; // 0: close standard input
};

class Ending : public DevsimRun, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ending, RemovesTheLinkDumpsAndExitsCleanly)
{
    auto p = start();
    {
        Pty port(link);
        enter_boot(port);
        // The answer isn't checked, but waiting for it matters: if the process were ended before
        // the write was done, the record would be dumped as FF.
        command(port, write_text(0x78100, "0B", std::vector<std::uint8_t>(12, 0x5A)), 1);
    }
    if (GetParam().signo)
        p->signal(GetParam().signo);
    else
        p->close_stdin();
    EXPECT_EQ(p->line(), "devsim dumped");
    EXPECT_EQ(p->wait_exit(), 0);
    // symlink_status() looks at the link itself. A plain exists(link) would follow it and report a
    // leftover dangling link as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(slurp(dumps / "fw_record.bin"), std::string(12, '\x5A'));
}

INSTANTIATE_TEST_SUITE_P(Ways, Ending,
                         ::testing::Values(EndCase{"sigterm", SIGTERM}, EndCase{"sigint", SIGINT},
                                           EndCase{"stdin_closed", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevsimRun, NoStdinKeepsRunningAfterStandardInputCloses)
{
    auto p = start({"--no-stdin"});
    p->close_stdin();
    // Nothing announces that the closed input was ignored, so the process gets 200 ms in which a
    // wrong exit would show.
    std::this_thread::sleep_for(Ms(200));
    EXPECT_TRUE(p->running());
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait_exit(), 0);
}

TEST_F(DevsimRun, StaleLinkIsReplacedButOtherFilesAreLeftAlone)
{
    // The target is never created, so this is a dangling link like one left by a run that ended
    // abruptly.
    fs::create_symlink(dir / "gone", link);
    {
        auto p = start();
        EXPECT_NE(fs::read_symlink(link), dir / "gone");
    }
    // The link must be gone before spit(), which would otherwise write through it instead of
    // making a regular file. remove() reports no error if nothing is there.
    fs::remove(link);
    spit(link, "user data");
    // Uses devsim() because start() expects a ready line, and here none may come.
    auto refused = devsim({"--link", link.string()});
    EXPECT_EQ(refused->line(), std::nullopt);
    EXPECT_EQ(refused->wait_exit(), 1);
    EXPECT_EQ(slurp(link), "user data");
}

TEST_F(DevsimRun, CloseAfterHangsUpThePortAfterThatCommand)
{
    auto p = start({"--close-after", "2"});
    Pty port(link);
    enter_boot(port);
    EXPECT_EQ(command(port, "00000000500000", 2).size(), 2u);
    // Sent by hand rather than with command(), because the answer has to be read while watching
    // for the hang-up. This is the second command; the boot request isn't counted as one.
    ASSERT_TRUE(port.write(command_lines("00000000500000")));
    std::string rest;
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!port.hung_up() && std::chrono::steady_clock::now() < end) port.read_some(rest, Ms(100));
    EXPECT_TRUE(port.hung_up());
    EXPECT_EQ(reports(rest).size(), 2u); // the second answer still came
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(p->running());
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait_exit(), 0);
    EXPECT_NE(slurp(dumps / "counters.txt").find("commands_total=2\n"), std::string::npos);
}

TEST_F(DevsimRun, WrongCommandLineExitsWithStatus2)
{
    for (std::vector<std::string> args : {std::vector<std::string>{"--baud-index", "12"},
                                          std::vector<std::string>{"--tx-queue", "4"},
                                          std::vector<std::string>{"--wire", "--rx-fifo", "0"}}) {
        // Appended at the end so that args[0] stays the option under test, which the failure
        // message prints.
        args.insert(args.end(), {"--link", link.string()});
        EXPECT_EQ(devsim(args)->wait_exit(), 2) << args[0];
        EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    }
}

TEST_F(DevsimRun, WithTheWireModelTheRoadIsTheSameAndTheCountersTellTheBusTime)
{
    auto p = start({"--wire", "--tx-queue", "8", "--rx-fifo", "1"});
    Pty port(link);
    ASSERT_TRUE(port.ok());
    enter_boot(port);
    // Seven frames in one burst, four of them at 250 kbit/s: the queue of 8
    // takes them. As the tool does, the block follows the in-boot answer.
    ASSERT_EQ(command(port, "00000000500000", 2).size(), 2u);
    std::vector<std::uint8_t> block(64, 0x3C);
    // Taken before the write, so the time covers the whole exchange; its lower bound is 20 * 131 +
    // 3000 = 5620 us. There is no upper bound, as a busy host may add any delay.
    const auto sent = std::chrono::steady_clock::now();
    const auto ok = command(port, write_text(0x8000, "02", block), 1);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].text, "O.K.0000");
    // No sooner than 20 frames of at least 131 us, the programming and the latency.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::microseconds(20 * 131 + 2000 + 1000));
    EXPECT_EQ(command(port, read_text(0x8000, 64), 16).at(15).text, "3C3C3C3C");

    p->signal(SIGUSR1);
    EXPECT_EQ(p->line(), "devsim dumped");
    const std::string counters = slurp(dumps / "counters.txt");
    for (const char* line : {"tx_queue_drops=0\n", "rx_fifo_drops=0\n", "exchange_02_count=1\n", "exchange_03_count=1\n"})
        EXPECT_NE(counters.find(line), std::string::npos) << line << counters;
    // The leading newline makes a key match only at the start of a line, and the + 2 skips that
    // newline and the "=". A missing key gives -1, which fails the checks below.
    const auto value = [&](const std::string& key) {
        const auto at = counters.find("\n" + key + "=");
        return at == std::string::npos ? -1.0 : std::stod(counters.substr(at + key.size() + 2));
    };
    // 4 set-up frames at 250 kbit/s, the in-boot query (3 + 2), the write
    // (19 + 1) and the read (3 + 16).
    EXPECT_EQ(value("bus_frames"), 48) << counters;
    // At 250 kbit/s a bit lasts 4 us, hence the extra factor 4 for the set-up frames: 2096 + 5764
    // = 7860 us at least, before stuffing.
    EXPECT_GE(value("bus_time_us"), 4 * 4 * 131 + 44 * 131);
    EXPECT_GT(value("bus_load_percent"), 0);
    EXPECT_LE(value("bus_load_percent"), 100);
}

TEST_F(DevsimRun, LimitsArePrintedForAnImage)
{
    spit(dir / "image.bin", std::string(1000, '\x5A'));
    auto p = devsim({"--limits", (dir / "image.bin").string(), "--flash-us", "0"});
    const auto write = p->line();
    const auto read = p->line();
    EXPECT_EQ(p->wait_exit(), 0);
    // Must be an ASSERT, as both optionals are dereferenced below. The 16 blocks are 15 full ones
    // of 64 bytes and one of 40.
    ASSERT_TRUE(write && read);
    EXPECT_EQ(write->rfind("write bytes=1000 blocks=16 bare_us=", 0), 0u) << *write;
    EXPECT_EQ(read->rfind("read bytes=1000 blocks=16 bare_us=", 0), 0u) << *read;
    EXPECT_EQ(devsim({"--limits", (dir / "none.bin").string()})->wait_exit(), 1);
}

} // namespace

namespace {

TEST_F(DevsimRun, DelayedAnswersComeNoSoonerThanTheDelay)
{
    auto p = start({"--delay-ms", "300"});
    Pty port(link);
    enter_boot(port);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(port.write(command_lines("00000000500000")));
    // The quiet spell counts in the time measured below, so it is shorter than the default: a
    // longer one could hide more of an answer that came too early.
    const auto answer = reports(read_reports(port, 2, Ms(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, Ms(300));
    EXPECT_EQ(answer.size(), 2u);
}

TEST_F(DevsimRun, AFailedDumpIsReportedAndGivesStatus1AtExit)
{
    spit(dumps, "a file where the dump folder should be");
    auto p = start();
    p->signal(SIGUSR1);
    const auto said = p->line();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->rfind("devsim dump failed: ", 0), 0u);
    EXPECT_TRUE(p->running());
    p->signal(SIGTERM);
    // The file is still in the way when SIGTERM asks for the final dump. The process survives a
    // failed dump but reports it in its exit status.
    EXPECT_EQ(p->wait_exit(), 1);
}

} // namespace
