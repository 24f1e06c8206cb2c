// The NMEA 2000 traffic devsim puts on the bus (--n2k-traffic): its
// schedule checked against the streams' intervals and the fast-packet rule
// computed here, and the traffic reported by the SLCAN adapter (also
// listen-only) and the converter only while they listen at its rate.
#include "devsim/n2k_traffic.h"
#include "devsim/sim_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;
using devsim::N2kTraffic;
using devsim::TrafficFrame;

// The three parts of a 29-bit NMEA 2000 identifier, as split by read_id().
struct Id {
    std::uint32_t pgn, priority;
    std::uint8_t source;
};

// Bit 29 only marks the identifier as a 29-bit one and is masked off first. Below it lie 3 bits of
// priority, 18 of PGN and 8 of source: 0x29F11269 gives priority 2, PGN 0x1F112 = 127250 and
// source 0x69 = 105. The low PGN byte is part of the number only for broadcast PGNs, which all
// those in the table below are.
Id read_id(std::uint32_t converter_id)
{
    EXPECT_TRUE(converter_id & 0x20000000) << "a 29-bit identifier";
    const std::uint32_t id = converter_id & 0x1FFFFFFF;
    return {(id >> 8) & 0x3FFFF, id >> 26, static_cast<std::uint8_t>(id & 0xFF)};
}

const std::map<std::uint32_t, std::pair<long, std::size_t>> kIntervalMsAndLength = {
    {127250, {100, 8}}, {130306, {100, 8}}, {129026, {250, 8}},  {129029, {1000, 43}},
    {127488, {100, 8}}, {127489, {500, 26}}};

// A message longer than the 8 bytes of one CAN frame has to be split into a fast packet. at()
// throws on a PGN outside the table, so an unexpected one can't pass unnoticed.
bool is_fast(std::uint32_t pgn)
{
    return kIntervalMsAndLength.at(pgn).second > 8;
}

TEST(N2kTraffic, EachPgnAndSourceComesAtItsCanboatInterval)
{
    const N2kTraffic traffic(5);
    // Messages (frame 0 of a fast-packet one) per PGN and source in 10 s.
    std::map<std::pair<std::uint32_t, int>, std::vector<std::chrono::nanoseconds>> starts;
    for (const TrafficFrame& f : traffic.schedule(10s)) {
        const Id id = read_id(f.frame.id);
        // The low 5 bits of a fast packet's first byte are the frame number. In a single-frame
        // message that byte is ordinary data, so is_fast() has to be asked first.
        if (is_fast(id.pgn) && (f.frame.data[0] & 0x1F) != 0) continue;
        starts[{id.pgn, id.source}].push_back(f.at);
    }
    const std::set<std::pair<std::uint32_t, int>> expected = {{127250, 105}, {130306, 105}, {129026, 35}, {129029, 35},
                                                              {127488, 0},   {127488, 1},   {127489, 0},  {127489, 1}};
    std::set<std::pair<std::uint32_t, int>> seen;
    for (const auto& [key, times] : starts) {
        seen.insert(key);
        const auto interval = std::chrono::milliseconds(kIntervalMsAndLength.at(key.first).first);
        // A first message earlier than one interval and exact spacing after it fix the count: 100
        // in 10 s for a 100 ms stream, 10 for a 1000 ms one.
        EXPECT_EQ(static_cast<long>(times.size()), 10000 / interval.count()) << key.first << " from " << key.second;
        EXPECT_LT(times.front(), interval);
        for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], interval);
    }
    EXPECT_EQ(seen, expected);
}

TEST(N2kTraffic, FastPacketMessagesReassembleAndCarryTheirValues)
{
    const N2kTraffic traffic(9);
    // Keyed by identifier as well as sequence, because messages from different sources are under
    // way at the same time and may carry the same sequence number.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint8_t>> open; // (id, sequence) -> bytes
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> length, next_frame;
    int whole = 0;
    for (const TrafficFrame& f : traffic.schedule(3s)) {
        const Id id = read_id(f.frame.id);
        if (!is_fast(id.pgn)) continue;
        // The first byte holds the sequence in its top 3 bits and the frame number in the low 5:
        // 0x42 is sequence 2, frame 2.
        const auto key = std::make_pair(f.frame.id, std::uint32_t(f.frame.data[0] >> 5));
        const std::size_t number = f.frame.data[0] & 0x1F;
        ASSERT_EQ(number, next_frame[key]) << "frames of a message in order, none missing";
        ++next_frame[key];
        // Frame 0 spends a second byte on the message length and so carries 6 data bytes, later
        // frames 7. The 43 bytes of PGN 129029 thus take 7 frames with 5 bytes of padding, the 26
        // of PGN 127489 take 4 with 1.
        std::size_t from = 1;
        if (number == 0) {
            length[key] = f.frame.data[1];
            EXPECT_EQ(length[key], kIntervalMsAndLength.at(id.pgn).second);
            open[key].clear();
            from = 2;
        }
        for (std::size_t i = from; i < 8; ++i) open[key].push_back(f.frame.data[i]);
        if (open[key].size() < length[key]) continue;
        // Complete: the padding is FF, the message is the generator's message n.
        for (std::size_t i = length[key]; i < open[key].size(); ++i) EXPECT_EQ(open[key][i], 0xFF);
        // The padding has to go before the comparison, since message() returns only the real
        // bytes.
        open[key].resize(length[key]);
        EXPECT_EQ(open[key], traffic.message(f.stream, f.message));
        EXPECT_EQ(f.message % 8, key.second) << "the sequence counter is the message number's low 3 bits";
        if (id.pgn == 127489) EXPECT_EQ(open[key][0], id.source) << "the engine's instance";
        if (id.pgn == 129029) {
            EXPECT_EQ(open[key][0], f.message % 250) << "SID";
            // Little-endian, lowest byte first: message 3 gives 30000 = 0x7530, sent as 30 75 00
            // 00. The top byte is made unsigned before its shift, so a high bit can't run into the
            // sign of an int.
            const std::uint32_t time = open[key][3] | open[key][4] << 8 | open[key][5] << 16 | std::uint32_t(open[key][6]) << 24;
            EXPECT_EQ(time, f.message * 10000) << "seconds since midnight in 0.0001 s";
        }
        // The 3-bit sequence comes round again after eight messages. The six in 3 s don't get that
        // far, but in a longer schedule a reused key must start at frame 0 again.
        next_frame[key] = 0;
        ++whole;
    }
    EXPECT_EQ(whole, 3 + 2 * 6) << "3 GNSS positions, 6 dynamic messages of each engine";
}

TEST(N2kTraffic, TheTwoEnginesFastPacketFramesInterleave)
{
    std::vector<int> sources;
    for (const TrafficFrame& f : N2kTraffic(2).schedule(600ms))
        if (read_id(f.frame.id).pgn == 127489) sources.push_back(read_id(f.frame.id).source);
    // Each engine's message takes four frames, and they must alternate rather than come as two
    // runs of four.
    EXPECT_EQ(sources, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(N2kTraffic, TheSeedDecidesEverythingAndTakingInStepsGivesTheSchedule)
{
    // Reduces each entry to its time and CAN frame so that whole schedules can be compared with
    // ==.
    auto frames_of = [](const std::vector<TrafficFrame>& v) {
        std::vector<std::pair<std::int64_t, devsim::CanFrame>> out;
        for (const auto& f : v) out.emplace_back(f.at.count(), f.frame);
        return out;
    };
    EXPECT_EQ(frames_of(N2kTraffic(7).schedule(2s)), frames_of(N2kTraffic(7).schedule(2s)));
    EXPECT_NE(frames_of(N2kTraffic(7).schedule(2s)), frames_of(N2kTraffic(8).schedule(2s)));

    N2kTraffic stepped(7);
    std::vector<TrafficFrame> taken;
    std::chrono::nanoseconds t{0};
    for (int k = 0; t < 2s; ++k) {
        // Strictly later than t: take_until(t) has already handed out whatever was due at t
        // itself.
        EXPECT_GT(stepped.next_at(), t);
        // Steps of 0.3, 97.3, 194.3 and 291.3 ms in turn mix short takes with long ones.
        // take_until() includes its end while schedule() excludes it, so the last step stops 1 ns
        // before 2 s.
        t = std::min<std::chrono::nanoseconds>(t + std::chrono::microseconds(300 + 97000 * (k % 4)), 2s - 1ns);
        for (const auto& f : stepped.take_until(t)) taken.push_back(f);
        // Needed to end the loop: t is capped just below 2 s, so the loop condition alone would
        // stay true.
        if (t == 2s - 1ns) break;
    }
    EXPECT_EQ(frames_of(taken), frames_of(N2kTraffic(7).schedule(2s)));
}

std::string slcan_lines(const std::vector<TrafficFrame>& frames)
{
    std::string text;
    for (const auto& f : frames) text += devsim::slcan_report(f.frame);
    return text;
}

TEST(N2kTraffic, TheSlcanAdapterReportsItOnlyWhileOpenAtItsRateAndListenOnlySendsNothing)
{
    devsim::SimulatorOptions options;
    options.slcan = true;
    options.n2k_traffic = 3;
    devsim_test::SimFixture f(options);
    // Schedule times count from the start of the traffic, so the clock value is kept to turn them
    // into simulator time.
    const auto epoch = f.now;
    f.sim.start_traffic(epoch);
    const N2kTraffic expected(3);

    f.now = epoch + 1s;
    // Sending nothing just collects what has become due by the current f.now.
    EXPECT_EQ(f.send(""), "") << "closed: nothing";
    EXPECT_EQ(f.send("S6\rL\r"), "\r\r");
    f.now = epoch + 2s;
    EXPECT_EQ(f.send(""), "") << "open at 500000 bit/s: the 250000 bit/s bus is not heard";
    // The clock still stands at 2 s, so only the three command answers come back. Traffic is heard
    // from here on, hence the t.at > 2s filter below.
    EXPECT_EQ(f.send("C\rS5\rL\r"), "\r\r\r");
    f.now = epoch + 3s;
    std::vector<TrafficFrame> due;
    // The extra 1 ns takes in a frame due at exactly 3 s, which schedule(3s) would leave out.
    for (const auto& t : expected.schedule(3s + 1ns))
        if (t.at > 2s) due.push_back(t);
    EXPECT_EQ(f.send(""), slcan_lines(due));
    EXPECT_EQ(f.send("T0DEF0000" "8" "0102030405060708\r"), "\a") << "listen-only sends nothing";
    EXPECT_EQ(f.sim.counters().frames_sent, 0u);
}

TEST(N2kTraffic, TheConverterReportsItAfterItsSetUpAtTheBusRate)
{
    devsim::SimulatorOptions options;
    options.n2k_traffic = 4;
    // With no device on the bus, nothing but the traffic can show up in the converter's reports.
    options.device_present = false;
    devsim_test::SimFixture f(options);
    const auto epoch = f.now;
    f.sim.start_traffic(epoch);
    // Done before the clock moves, so no later traffic is missed. The returned text is dropped
    // here and so stays out of the comparison below.
    f.send(devsim_test::setup_lines("0003D090"));
    f.now = epoch + 500ms;
    std::string expected;
    for (const auto& t : N2kTraffic(4).schedule(500ms + 1ns)) expected += devsim::frame_report(t.frame);
    EXPECT_EQ(f.send(""), expected);
}

TEST(N2kTraffic, OnTheWireTheFramesTakeTheBusAndArriveAfterIt)
{
    devsim::SimulatorOptions options;
    options.slcan = true;
    options.n2k_traffic = 6;
    options.wire.enabled = true;
    devsim_test::SimFixture f(options);
    const auto epoch = f.now;
    f.sim.start_traffic(epoch);
    f.send("S5\rL\r");
    std::string out;
    // Output is collected every millisecond of simulated time, as frames need bus time and arrive
    // one after another.
    for (f.now = epoch; f.now <= epoch + 2s; f.now += 1ms) out += f.sim.take_output(f.now);
    // Reports of 29-bit frames begin with T, so this removes the answers to S5 and L. If no frame
    // came at all, out becomes empty and the size check below fails.
    out.erase(0, out.find('T')); // the adapter's own answers first
    // Everything due well before the end has come through, in order; the
    // last few may still be on their way.
    const std::string due = slcan_lines(N2kTraffic(6).schedule(2s + 1ns));
    const std::string through = slcan_lines(N2kTraffic(6).schedule(1900ms));
    // What arrived must be an exact beginning of the schedule, so a lost, swapped or altered frame
    // fails here. The size check then demands at least what was due by 1900 ms, leaving the last
    // 100 ms as slack.
    EXPECT_EQ(due.substr(0, out.size()), out);
    EXPECT_GE(out.size(), through.size());
    EXPECT_GE(f.sim.counters().bus_frames, N2kTraffic(6).schedule(1900ms).size());
}

} // namespace
