// The live capture end to end: devsim puts its NMEA 2000 traffic on the bus
// (--n2k-traffic), the update tool records it with --listen through an SLCAN
// adapter (listen-only), the converter, and a SocketCAN socket (one end of a
// socketpair, devsim's SocketBridge on the other); the file must be exactly
// a stretch of the generator's own schedule, its count the one printed,
// and the configurator's scan must find every PGN, source and fast-packet
// message in it. Then the wrong uses, through the real program.
#include "auto_run_support.h"
#include "cantool/can/socketcan_channel.h"
#include "cantool/listen/capture.h"
#include "cantool/listen/listen_run.h"
#include "devsim/n2k_traffic.h"
#include "devsim/socket_bridge.h"
#include "support/pty.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <map>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Checks captures of a simulated bus by generating the same traffic again inside the test. A log
// is parsed into frames, those frames are located in the generator's schedule, and the located
// stretch then gives the totals that a separate scan of the same log must report. Both sides have
// to start from this seed: tests that compare content hand it to the simulator, while the helpers
// build their own generator from it. Captures within one test reuse a single output path in a
// temporary folder. The last test has no traffic and looks only at exit codes, error text and an
// untouched output file.
constexpr std::uint64_t kSeed = 24;

struct LoggedFrame {
    double time = 0;
    std::string interface;
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;
    // Time and interface are left out because frames built from the schedule hold 0 and an empty
    // name there; check_capture looks at both fields separately.
    bool operator==(const LoggedFrame& o) const { return id == o.id && data == o.data; }
};

// Lines that do not fit the form are gathered in bad instead of being dropped silently, so callers
// must check that it stayed empty before they trust the returned frames.
std::vector<LoggedFrame> read_log(const fs::path& file, std::string& bad)
{
    // The whole line must match: six decimals, eight uppercase hex digits of identifier and zero
    // to eight complete byte pairs. "(1.000000) can0 18FF0001#0AFF" fits, while an identifier of
    // "123" or data cut to "0AF" does not.
    static const std::regex line_form(R"(\((\d+\.\d{6})\) (\S+) ([0-9A-F]{8})#((?:[0-9A-F]{2}){0,8}))");
    std::vector<LoggedFrame> frames;
    std::istringstream in(slurp(file));
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, line_form)) {
            bad += line + "\n";
            continue;
        }
        LoggedFrame f{std::stod(m[1]), m[2], static_cast<std::uint32_t>(std::stoul(m[3], nullptr, 16)), {}};
        // Two characters make one byte: "0AFF" gives 10 and then 255. An empty data part leaves
        // the vector empty.
        for (std::size_t i = 0; i < m[4].length(); i += 2)
            f.data.push_back(static_cast<std::uint8_t>(std::stoul(m[4].str().substr(i, 2), nullptr, 16)));
        frames.push_back(f);
    }
    return frames;
}

// The generator's schedule from its start, as the log would hold it.
std::vector<devsim::TrafficFrame> schedule()
{
    // The span must reach past the moment a capture ends, counted from the simulator's start;
    // frames beyond it would have no counterpart here and the search for the stretch would fail.
    return devsim::N2kTraffic(kSeed).schedule(120s);
}

LoggedFrame logged(const devsim::TrafficFrame& t)
{
    // The mask keeps the 29 identifier bits and drops what stands above them, so 0x98FF0001
    // becomes 0x18FF0001, the form that read_log returns.
    return {0, "", t.frame.id & 0x1FFFFFFF, std::vector<std::uint8_t>(t.frame.data.begin(), t.frame.data.end())};
}

// Where in the schedule the captured frames stand: they must be one unbroken
// stretch of it (nothing lost, doubled or reordered). Returns its first index.
std::size_t stretch_of_schedule(const std::vector<LoggedFrame>& captured, const std::vector<devsim::TrafficFrame>& all)
{
    EXPECT_FALSE(captured.empty());
    // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned.
    // Without this return an empty capture would match at index 0.
    if (captured.empty()) return 0;
    // The bound is a sum because the sizes are unsigned: a capture longer than the schedule simply
    // gets no round, where a subtraction would wrap. With 1000 scheduled and 100 captured frames
    // the last start tried is 900.
    for (std::size_t start = 0; start + captured.size() <= all.size(); ++start) {
        bool same = true;
        for (std::size_t i = 0; same && i < captured.size(); ++i) same = captured[i] == logged(all[start + i]);
        if (same) return start;
    }
    ADD_FAILURE() << "the captured frames are not a stretch of the generator's schedule";
    return 0;
}

// What the scan must find in that stretch, per PGN and source: messages
// whole in it, and fast-packet ones cut by its ends.
struct Expected {
    long messages = 0, incomplete = 0;
    // Stays empty as long as no message is whole; scan_finds skips the comparison of contents in
    // that case.
    std::vector<std::uint8_t> last;
};

// Counts the frames of each message inside the stretch and compares that with how many the
// generator makes for it. If a message has seven frames and the stretch begins at its fourth, four
// are seen and it counts as incomplete.
std::map<std::pair<std::uint32_t, int>, Expected> expected_rows(const std::vector<devsim::TrafficFrame>& stretch)
{
    const devsim::N2kTraffic traffic(kSeed);
    // Keyed by stream and then message number, so the loop below meets a stream's messages in
    // rising order and the last whole one is what remains in Expected::last.
    std::map<std::pair<std::size_t, std::uint64_t>, std::size_t> frames_seen;
    for (const auto& t : stretch) ++frames_seen[{t.stream, t.message}];
    std::map<std::pair<std::uint32_t, int>, Expected> rows;
    for (const auto& [key, seen] : frames_seen) {
        const devsim::TrafficStream& s = devsim::N2kTraffic::streams()[key.first];
        // The row is created even when all its messages are cut, since the scan is expected to
        // list such a stream too, with a count of 0.
        Expected& e = rows[{s.pgn, s.source}];
        if (seen == traffic.frames_of(key.first, key.second).size()) {
            ++e.messages;
            e.last = traffic.message(key.first, key.second);
        } else {
            ++e.incomplete;
        }
    }
    return rows;
}

// Gives the spelling used in the scan's JSON: bytes 10 and 255 become "0A FF", without a trailing
// space.
std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    char b[4];
    for (auto v : bytes) {
        std::snprintf(b, sizeof b, "%02X", v);
        out += (out.empty() ? "" : " ") + std::string(b);
    }
    return out;
}

// The configurator's scan of the file finds what the stretch holds.
void scan_finds(const fs::path& log, const std::vector<devsim::TrafficFrame>& stretch, const fs::path& json_file)
{
    const std::string configurator = e2e::bin("Orchestor_NMEA2000_DOZODEZEZarar");
    // The skip leaves only this helper, so the caller's remaining checks still run, although the
    // test is reported as skipped.
    if (!fs::exists(configurator)) GTEST_SKIP() << "the configurator is not built (windows off)";
    const ChildRun scan = run_headless(configurator, {"scan", log.string(), "--json", json_file.string()});
    ASSERT_EQ(scan.exit_code, 0) << scan.out << scan.err;
    EXPECT_NE(scan.out.find("candump -l"), std::string::npos) << scan.out;
    const auto rows = nlohmann::json::parse(slurp(json_file));
    const auto expected = expected_rows(stretch);
    // Keying by PGN and source makes the order of the rows irrelevant. The size check then
    // excludes surplus rows and the loop finds absent ones.
    std::map<std::pair<std::uint32_t, int>, nlohmann::json> found;
    for (const auto& r : rows) found[{r["pgn"].get<std::uint32_t>(), r["source"].get<int>()}] = r;
    ASSERT_EQ(found.size(), expected.size()) << scan.out;
    for (const auto& [key, e] : expected) {
        SCOPED_TRACE(std::to_string(key.first) + " from " + std::to_string(key.second));
        // Must come before the lookup below, because operator[] would quietly insert a null row
        // for an absent key.
        ASSERT_TRUE(found.count(key));
        const auto& r = found[key];
        // These two PGNs carry more than eight bytes and so travel as fast packets. Another
        // fast-packet stream in the generator has to be added here, or its type will be expected
        // as "single frame".
        const bool fast = key.first == 129029 || key.first == 127489;
        EXPECT_EQ(r["type"], fast ? "fast packet" : "single frame");
        EXPECT_EQ(r["count"].get<long>(), e.messages);
        EXPECT_EQ(r["incomplete"].get<long>(), e.incomplete);
        if (e.messages == 0) continue;
        EXPECT_EQ(r["max_length"].get<std::size_t>(), e.last.size());
        EXPECT_EQ(r["last_message"]["bytes"], hex(e.last));
    }
}

class Listen : public ::testing::Test {
protected:
    ChildRun listen(const std::string& port, std::vector<std::string> more)
    {
        std::vector<std::string> argv = {e2e::bin("CAN_40918_Update"), "--listen", port};
        argv.insert(argv.end(), more.begin(), more.end());
        // Standard error is captured apart from standard output, since the tests look for reports
        // in one and for warnings or refusals in the other.
        return run_child(argv, 60s, {ChildProcess::Errors::Capture, true, {}});
    }

    // The capture's file against the printed count, the schedule and the scan.
    void check_capture(const ChildRun& run, const char* interface)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.out, m, std::regex(R"(Captured (\d+) frames in [0-9.]+ s to )")))
            << run.out << run.err;
        std::string bad;
        const auto captured = read_log(dir / "bus.log", bad);
        EXPECT_EQ(bad, "");
        EXPECT_EQ(std::stoul(m[1]), captured.size()) << "the count printed is the file's";
        // Two seconds at that rate would be about 134 frames; the low limit leaves room for a slow
        // start.
        EXPECT_GT(captured.size(), 50u) << "2 s of about 67 frames a second";
        const auto all = schedule();
        const std::size_t start = stretch_of_schedule(captured, all);
        for (std::size_t i = 0; i < captured.size(); ++i) {
            EXPECT_EQ(captured[i].interface, interface);
            if (i > 0) EXPECT_GE(captured[i].time, captured[i - 1].time);
        }
        // The stamps are in seconds, so a capture of two seconds stays well under this limit,
        // while stamps in milliseconds would span about 2000.
        EXPECT_LT(captured.back().time - captured.front().time, 10.0);
        // The slice runs from start up to, but not including, start plus the number captured: with
        // start 40 and 130 frames it covers indexes 40 to 169.
        const std::vector<devsim::TrafficFrame> stretch(all.begin() + static_cast<long>(start),
                                                        all.begin() + static_cast<long>(start + captured.size()));
        scan_finds(dir / "bus.log", stretch, dir / "scan.json");
    }

    // As a fixture member it outlives the simulators that the test bodies start in it.
    TempDir dir;
    const std::string seed = std::to_string(kSeed);
};

TEST_F(Listen, SlcanListenOnlyRecordsTheBusAsTheGeneratorSentIt)
{
    DevsimProcess sim(dir.path(), {"--adapter", "slcan", "--n2k-traffic", "--n2k-seed", seed, "--no-device"});
    const ChildRun run = listen("slcan:" + sim.link().string(),
                                {"--bitrate", "250000", "--seconds", "2", "--out", (dir / "bus.log").string()});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Listening to the SLCAN adapter on " + sim.link().string() +
                           " (version 1013) at 250000 bit/s (listen-only) for 2.0 s; writing candump -l lines "
                           "(interface slcan0) to "),
              std::string::npos)
        << run.out;
    check_capture(run, "slcan0");
    // The simulator is ended before its counters are read, so the number of sent frames is final.
    ASSERT_EQ(sim.stop(), 0);
    EXPECT_EQ(sim.counters().at("frames_sent"), 0) << "listen-only: nothing went on the bus";
}

// The comparison with the schedule covers data length as well. As the reports always carry eight
// bytes, this test relies on the generated frames having eight too; a shorter one would be logged
// longer than it was scheduled.
TEST_F(Listen, TheConverterRecordsWhatItReportsAndSaysItsReportsHaveNoLength)
{
    DevsimProcess sim(dir.path(), {"--n2k-traffic", "--n2k-seed", seed, "--no-device"});
    const ChildRun run = listen(sim.link().string(),
                                {"--bitrate", "250000", "--seconds", "2", "--out", (dir / "bus.log").string()});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("the converter's reports carry eight data bytes and no length"), std::string::npos)
        << run.err;
    check_capture(run, "can0");
}

TEST_F(Listen, SigintAndSigtermEndItAtOnceWithTheFileComplete)
{
    DevsimProcess sim(dir.path(), {"--adapter", "slcan", "--n2k-traffic", "--n2k-seed", seed, "--no-device"});
    // Both rounds share one running simulator, so the second capture starts later in the schedule;
    // the search for the stretch allows for any starting point.
    for (int signo : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signo);
        // With 600 seconds asked for, the capture cannot end by its own time within the waits
        // below, so an exit has to come from the signal.
        ChildProcess tool({e2e::bin("CAN_40918_Update"), "--listen", "slcan:" + sim.link().string(), "--bitrate",
                           "250000", "--seconds", "600", "--out", (dir / "bus.log").string()},
                          {ChildProcess::Errors::Capture, true, {}});
        ASSERT_TRUE(tool.wait_for_text("Listening to", 20s)) << tool.output() << tool.errors();
        // At about 67 frames a second this pause lets some 47 arrive, of which the checks below
        // need only one.
        std::this_thread::sleep_for(700ms);
        const auto asked = std::chrono::steady_clock::now();
        tool.signal(signo);
        ASSERT_EQ(tool.wait_exit(20s), 0) << tool.output() << tool.errors();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
        std::smatch m;
        // The match results point into this string, so it has to stay alive until m[1] has been
        // read.
        const std::string out = tool.output();
        ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(Stopped: captured (\d+) frames in )"))) << out;
        std::string bad;
        const auto captured = read_log(dir / "bus.log", bad);
        EXPECT_EQ(bad, "") << "whole lines only";
        EXPECT_EQ(std::stoul(m[1]), captured.size());
        EXPECT_GT(captured.size(), 0u);
        // The returned index is not needed: the function itself records a failure when no stretch
        // fits.
        stretch_of_schedule(captured, schedule());
    }
}

TEST_F(Listen, TheCountIsRewrittenInPlaceOnATerminalAndHasLinesOfItsOwnElsewhere)
{
    // No seed is passed, as only the printed text is examined here and never the frames.
    DevsimProcess sim(dir.path(), {"--adapter", "slcan", "--n2k-traffic", "--no-device"});
    ListenRequest rq;
    rq.port = "slcan:" + sim.link().string();
    rq.duration = 1200ms;
    rq.out_file = (dir / "bus.log").string();
    rq.count_every = 400ms;
    {
        std::ostringstream out, err;
        ASSERT_EQ(run_listen(rq, out, err, nullptr, true), 0) << err.str();
        const std::string text = out.str();
        EXPECT_NE(text.find("\rFrames: "), std::string::npos) << text;
        EXPECT_EQ(text.find("\nFrames: "), std::string::npos) << "no line of its own on a terminal";
        EXPECT_NE(text.find("\nCaptured "), std::string::npos) << "the end on a line of its own";
    }
    std::ostringstream out, err;
    ASSERT_EQ(run_listen(rq, out, err, nullptr, false), 0) << err.str();
    const std::string text = out.str();
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    const std::regex count_line(R"(\nFrames: \d+ after [0-9.]+ s\n)");
    const auto lines = std::distance(std::sregex_iterator(text.begin(), text.end(), count_line), std::sregex_iterator());
    // A run of 1200 ms with a count every 400 ms has room for three at most, and a loaded machine
    // may print fewer.
    EXPECT_GE(lines, 1) << text;
    EXPECT_LE(lines, 3) << text;
}

TEST(ListenSocketCan, ASocketRecordsTheBusAndTheRateIsSetOnlyOnce)
{
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so each read yields one whole frame, as on a raw
    // CAN socket; a stream socket could join or split them.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    devsim::SimulatorOptions options;
    options.device_present = false;
    options.n2k_traffic = kSeed;
    devsim::SocketBridge bridge(pair[1], options);
    std::vector<std::uint32_t> rates;
    // Records each request so that the second open can be shown to make none. An empty string
    // means success, and any text is the reason for failure.
    auto set_rate = [&](std::uint32_t rate) -> std::string {
        rates.push_back(rate);
        return bridge.set_bit_rate(rate) ? std::string() : "no such rate";
    };
    SocketCanChannel channel(pair[0], "vcan0", set_rate, Timing::fast(), nullptr, steady_link_clock());
    channel.open_listen_only(250000);
    channel.open_listen_only(250000); // at that rate already: left alone
    EXPECT_EQ(rates, std::vector<std::uint32_t>{250000});

    TempDir dir;
    CaptureFile file;
    // Both open and begin return an error text, where empty means success.
    ASSERT_EQ(file.open(dir / "bus.log"), "");
    ASSERT_EQ(file.begin(), "");
    CaptureSettings settings;
    settings.duration = 1500ms;
    settings.interface = "vcan0";
    const CaptureResult r = capture_bus(channel, file, settings, nullptr, {});
    ASSERT_EQ(r.end, CaptureEnd::TimeUp) << r.error;
    std::string bad;
    const auto captured = read_log(dir / "bus.log", bad);
    EXPECT_EQ(bad, "");
    EXPECT_EQ(captured.size(), r.count.frames);
    EXPECT_GT(captured.size(), 40u);
    stretch_of_schedule(captured, schedule());
}

struct WrongUse {
    const char* name;
    std::vector<std::string> args; // after --listen PORT; "OUT" stands for the output file, "DIR" for the folder
    int exit_code;
    std::string words;
};

TEST_F(Listen, WrongUsesEndWithTheirExitStatusAndLeaveTheFileAlone)
{
    DevsimProcess sim(dir.path(), {"--adapter", "slcan", "--no-device"});
    const std::string slcan = "slcan:" + sim.link().string();
    const fs::path missing = dir / "no" / "folder" / "bus.log";
    // The terminal exists and can be opened, which sets this case apart from the missing port: the
    // failure comes only once the adapter gives no reply.
    Pty silent; // a terminal where nothing answers
    // Status 64 belongs to arguments that cannot be used, including the output path, and 7 to a
    // port that fails or does not answer.
    const WrongUse cases[] = {
        {"no bit rate", {slcan, "--seconds", "1", "--out", "OUT"}, 64, "--listen needs --bitrate"},
        {"a rate SLCAN has no code for", {slcan, "--bitrate", "62500", "--seconds", "1", "--out", "OUT"}, 64,
         "--bitrate 62500: the SLCAN adapter cannot be set to this bit rate; it can be set to 10000, 20000, 50000, "
         "100000, 125000, 250000, 500000, 800000, 1000000 bit/s"},
        {"no time", {slcan, "--bitrate", "250000", "--seconds", "0", "--out", "OUT"}, 64, "--seconds needs"},
        {"a folder that is not there", {slcan, "--bitrate", "250000", "--seconds", "1", "--out", missing.string()}, 64,
         "--out: cannot write " + missing.string() + ": No such file or directory"},
        {"a folder as the file", {slcan, "--bitrate", "250000", "--seconds", "1", "--out", "DIR"}, 64,
         "--out: cannot write " + dir.path().string() + ": Is a directory"},
        {"a port that is not there", {"slcan:" + (dir / "nothing").string(), "--bitrate", "250000", "--seconds", "1",
                                      "--out", "OUT"}, 7, "Port error: "},
        {"an unknown adapter", {"can:/dev/null", "--bitrate", "250000", "--seconds", "1", "--out", "OUT"}, 7,
         "Port error: unknown adapter \"can:\""},
        {"nothing answers", {"slcan:" + silent.path(), "--bitrate", "250000", "--seconds", "1", "--out", "OUT"}, 7,
         "does not answer"},
    };
    const fs::path old_file = dir / "earlier.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for every case, so that damage done by one cannot show up as a failure of
        // the next.
        spit(old_file, "(1.000000) can0 123#\n");
        std::vector<std::string> args = c.args;
        for (auto& a : args) {
            if (a == "OUT") a = old_file.string();
            if (a == "DIR") a = dir.path().string();
        }
        // The first argument is the port, which listen() takes separately; the rest follow it on
        // the command line.
        const std::string port = args.front();
        args.erase(args.begin());
        const ChildRun run = listen(port, args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_EQ(slurp(old_file), "(1.000000) can0 123#\n") << "left as it was";
        // The tool must not create the absent folders in order to make the path usable.
        EXPECT_FALSE(fs::exists(missing));
    }
}

} // namespace
