/*
 * Checks the timing model of the serial line, converter, CAN bus and device. The tests feed lines
 * to the simulator and move a model clock from event to event, so durations are exact and can be
 * compared with ideal_exchange, which works out the same exchange by separate arithmetic. Other
 * tests make one stage too fast or too slow and count the frames lost in the transmit queue or the
 * device's FIFO. The rest check how time is booked per command, and the transfer limits computed
 * from the same rules.
 */
#include "devsim/wire_fixture.h"
#include "devsim/wire_limits.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim_test;
using std::chrono::microseconds;
using std::chrono::nanoseconds;

// One 64-byte write as 19 frames: 18 with the command text and a last one with its length, which
// closes the command.
const std::string kWriteLines = command_lines(write_text(0x8000, "02", bytes_0_to(64)));

TEST(WireModel, ABurstOfFramesTakesTheirExactBusTime)
{
    for (std::size_t n : {1u, 16u, 64u}) {
        WireFixture f;
        f.send(setup_lines("000F4240"));
        // The setup lines are played out first, so that the burst starts on an idle model.
        f.run_until_quiet();
        const std::string line = frame_line(0x2FFFFFFF, "0000000000000000");
        std::string burst;
        for (std::size_t i = 0; i < n; ++i) burst += line;
        f.sim.receive(burst, f.now);
        f.run_until_quiet();
        const nanoseconds one = devsim::frame_time(frames_of(line)[0], 1000000);
        // At 1 Mbit/s a bit lasts 1 us: 131 bits for an extended frame with 8 data bytes, plus 20
        // stuff bits, make 151 us.
        EXPECT_EQ(one, microseconds(151)) << "20 stuff bits";
        const auto& c = f.sim.counters();
        EXPECT_EQ(c.bus_frames, n);
        EXPECT_EQ(c.bus_time, one * static_cast<long>(n));
        EXPECT_GE(c.bus_span, one * static_cast<long>(n)) << n << " frames at 1 Mbit/s";
        EXPECT_EQ(c.tx_queue_drops, 0u) << "the serial line is slower than the bus for these frames";
    }
}

TEST(WireModel, AWriteIsAnsweredNoSoonerThanItsFramesAndTheDeviceAllow)
{
    WireFixture f;
    f.enter_boot_wired();
    // A copy, taken because entering the bootloader has already put frames on the bus; the checks
    // below use differences from it.
    const auto before = f.sim.counters();
    const auto t0 = f.now;
    f.sim.receive(kWriteLines, t0);
    const auto answer = f.run_until_reports(1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].text, "O.K.0000");

    const auto out = frames_of(kWriteLines);
    ASSERT_EQ(out.size(), 19u);
    const auto back = answer_frames({"O.K.0000"});
    const nanoseconds wire = bus_time_of(out) + bus_time_of(back);
    const auto& c = f.sim.counters();
    EXPECT_EQ(c.bus_frames - before.bus_frames, 20u);
    EXPECT_EQ(c.bus_time - before.bus_time, wire);
    const devsim::WireOptions w;
    // The bound holds whatever overlaps on the way: bus time plus 50 + 2000 + 1000 us with the
    // default settings. The next line then demands the exact value.
    EXPECT_GE(f.now - t0, wire + w.frame_time + w.flash_time + w.usb_latency);
    EXPECT_EQ(f.now - t0, ideal_exchange(out, back, true, w));
    EXPECT_EQ(f.sim.counters().rx_fifo_drops, 0u);
}

TEST(WireModel, AReadAnswersWithSixteenFramesOnTheSameBus)
{
    WireFixture f;
    f.enter_boot_wired();
    const std::string lines = command_lines(read_text(0x8000, 64));
    const auto t0 = f.now;
    f.sim.receive(lines, t0);
    const auto answer = f.run_until_reports(16);
    ASSERT_EQ(answer.size(), 16u);
    // Memory that was never written reads as FF. The texts matter for the time too, because the
    // number of stuff bits depends on the data.
    const auto back = answer_frames(std::vector<std::string>(16, "FFFFFFFF"));
    EXPECT_EQ(f.now - t0, ideal_exchange(frames_of(lines), back, false, {}));
    EXPECT_TRUE(f.run_until_quiet().empty()) << "nothing more came";
}

TEST(WireModel, WithoutItAnswersComeAtOnce)
{
    SimFixture f;
    f.enter_boot();
    EXPECT_EQ(reports(f.send(kWriteLines)).size(), 1u);
    EXPECT_EQ(f.sim.counters().bus_frames, 0u);
    // Without the wire model no event is ever scheduled, so there is nothing to wait for.
    EXPECT_FALSE(f.sim.next_due());
}

// Queue depth and the drops it leads to. A frame keeps its place while it is being sent, so the
// depth is what gets through out of 19: 4 leaves 15 drops, 16 leaves 3, 19 leaves none.
struct QueueCase {
    std::size_t queue;
    std::uint64_t drops;
};

class ConverterQueue : public ::testing::TestWithParam<QueueCase> {};

// A host faster than the bus: 19 lines in 76 us, while one frame takes
// about 140 us. The queue takes frames until it is full and drops the rest.
TEST_P(ConverterQueue, AFullQueueDropsAndCounts)
{
    devsim::WireOptions w;
    // At this rate a line of 40 characters, 10 bits each, takes 4 us, so all 19 are in before the
    // first frame has left the bus.
    w.serial_bit_rate = 100000000;
    w.tx_queue = GetParam().queue;
    WireFixture f(wire_on(w));
    f.enter_boot_wired();
    f.sim.receive(kWriteLines, f.now);
    const auto answer = reports(f.run_until_quiet());
    EXPECT_EQ(f.sim.counters().tx_queue_drops, GetParam().drops);
    if (GetParam().drops == 0) {
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].text, "O.K.0000");
    } else {
        // The length frame was among the dropped: the command never closed.
        EXPECT_TRUE(answer.empty());
        EXPECT_EQ(f.sim.memory().read(0x8000), 0xFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ConverterQueue,
                         ::testing::Values(QueueCase{4, 15}, QueueCase{16, 3}, QueueCase{19, 0}));

TEST(WireModel, ADeviceSlowerThanTheBusLosesFramesFromItsFifo)
{
    devsim::WireOptions w;
    w.rx_fifo = 1;
    // With the bus at 1 Mbit/s a new frame comes after roughly 140 us, while the device needs 500
    // us for each and can hold one.
    w.frame_time = microseconds(500);
    WireFixture f(wire_on(w));
    f.enter_boot_wired(); // enough for frames of about 600 us at 250 kbit/s
    ASSERT_TRUE(f.sim.device()->in_boot());
    f.sim.receive(kWriteLines, f.now);
    const auto answer = reports(f.run_until_quiet());
    const auto drops = f.sim.counters().rx_fifo_drops;
    EXPECT_GT(drops, 0u);
    // Some frames must still get through, as the first one finds the FIFO empty.
    EXPECT_LT(drops, 19u);
    // Whatever got through, the block was not taken.
    EXPECT_EQ(f.sim.memory().read(0x8000), 0xFF);
    for (const auto& r : answer) EXPECT_NE(r.text, "O.K.0000");
}

// FIFO depth and the frames lost out of the 3 of the read command: depth 1 loses 2, depth 2 loses
// 1, depth 3 loses none.
struct FifoCase {
    std::size_t fifo;
    std::uint64_t drops;
};

class FifoWhileProgramming : public ::testing::TestWithParam<FifoCase> {};

// A read sent straight after a write, not waiting for its answer: its three
// frames arrive while the block is programmed, when the device takes none.
TEST_P(FifoWhileProgramming, FramesBeyondTheFifoAreLost)
{
    devsim::WireOptions w;
    w.rx_fifo = GetParam().fifo;
    WireFixture f(wire_on(w));
    f.enter_boot_wired();
    f.sim.receive(kWriteLines + command_lines(read_text(0x8000, 16)), f.now);
    const auto answer = reports(f.run_until_quiet());
    EXPECT_EQ(f.sim.counters().rx_fifo_drops, GetParam().drops);
    ASSERT_GE(answer.size(), 1u);
    EXPECT_EQ(answer[0].text, "O.K.0000");
    // A report carries 4 bytes, so a read of 16 gives 4 reports behind the write's O.K.0000. If
    // one frame of the read is lost, the command never completes and the write's answer stands
    // alone.
    EXPECT_EQ(answer.size(), GetParam().drops == 0 ? 5u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Depths, FifoWhileProgramming,
                         ::testing::Values(FifoCase{1, 2}, FifoCase{2, 1}, FifoCase{3, 0}));

TEST(WireModel, ExchangesTellWhereTheTimeWent)
{
    WireFixture f;
    f.enter_boot_wired();
    const devsim::WireOptions w;
    // The second write is identical to the first, which is what makes it count as repeated.
    for (int i = 0; i < 2; ++i) {
        f.sim.receive(kWriteLines, f.now);
        ASSERT_EQ(f.run_until_reports(1).size(), 1u);
        f.now += std::chrono::milliseconds(5); // the host's own time
    }
    f.sim.receive(command_lines(read_text(0x8000, 64)), f.now);
    ASSERT_EQ(f.run_until_reports(16).size(), 16u);

    const auto& e = f.sim.counters().exchanges;
    ASSERT_EQ(e.count(0x02), 1u);
    const auto& write = e.at(0x02);
    EXPECT_EQ(write.count, 2u);
    EXPECT_EQ(write.repeated, 1u);
    // The host's pause is booked on the command before it: both pauses of 5 ms belong to writes,
    // including the one that ends with the read.
    EXPECT_EQ(write.host, std::chrono::milliseconds(10));
    EXPECT_EQ(write.unanswered, nanoseconds(0));
    // Sending: 19 lines on the serial line, up to the last one's CR; the
    // answer: at least the length frame, the device, programming, the
    // answer frame, the latency.
    EXPECT_GE(write.send, 2 * devsim::bit_time((19 * 40 - 1) * 10, w.serial_bit_rate));
    // 131 us is a full frame at 1 Mbit/s without stuff bits, taken once for the length frame and
    // once for the answer.
    EXPECT_GE(write.answer, 2 * (w.frame_time + w.flash_time + w.usb_latency + microseconds(2 * 131)));
    const auto out = frames_of(kWriteLines);
    // Where sending ends and answering begins is bounded above; their sum must be exact.
    EXPECT_EQ(write.send + write.answer, 2 * ideal_exchange(out, answer_frames({"O.K.0000"}), true, w));
    EXPECT_EQ(e.at(0x03).count, 1u);
    EXPECT_EQ(e.at(0x03).repeated, 0u);
    const std::string text = f.sim.counters().to_text();
    for (const char* key : {"exchange_02_count=2\n", "exchange_02_repeated=1\n", "exchange_02_host_us=10000\n",
                            "exchange_03_count=1\n", "tx_queue_drops=0\n", "rx_fifo_drops=0\n", "bus_frames=",
                            "bus_time_us=", "bus_load_percent="})
        EXPECT_NE(text.find(key), std::string::npos) << key;
}

TEST(WireModel, AnswersHandedOutLateByDevsimItselfAreCounted)
{
    WireFixture f;
    f.enter_boot_wired();
    f.sim.receive(kWriteLines, f.now);
    ASSERT_EQ(f.run_until_reports(1).size(), 1u);
    EXPECT_EQ(f.sim.counters().answers_late, nanoseconds(0));
    const auto t0 = f.now;
    f.sim.receive(kWriteLines, t0);
    const auto late = t0 + std::chrono::milliseconds(50);
    // The output is fetched 50 ms after the start and not when it was due, as if the program
    // itself had woken up late.
    ASSERT_EQ(reports(f.sim.take_output(late)).size(), 1u);
    const auto due = t0 + ideal_exchange(frames_of(kWriteLines), answer_frames({"O.K.0000"}), true, {});
    EXPECT_EQ(f.sim.counters().answers_late, late - due);
    // The exchange's own times are the model's, lateness aside.
    const auto& write = f.sim.counters().exchanges.at(0x02);
    // Two identical exchanges, each as long as the model says; the delay shows up in answers_late
    // and not here.
    EXPECT_EQ(write.send + write.answer, 2 * (due - t0));
}

TEST(WireModel, AnUnansweredCommandCountsItsWaitUntilTheNextOne)
{
    devsim::SimulatorOptions o = wire_on();
    // Each answer is dropped, so the run below ends because the model goes quiet.
    o.answer_faults.drop_every = 1;
    WireFixture f(o);
    f.enter_boot_wired();
    const auto t0 = f.now;
    f.sim.receive(kWriteLines, t0);
    EXPECT_TRUE(f.run_until_reports(1).empty());
    const auto retry = f.now + std::chrono::milliseconds(100);
    f.sim.receive(kWriteLines, retry);
    f.run_until_quiet();
    const auto& write = f.sim.counters().exchanges.at(0x02);
    EXPECT_EQ(write.repeated, 1u);
    EXPECT_GE(write.unanswered, std::chrono::milliseconds(100));
    // The wait starts later than the command's first byte, so it is shorter than the whole time
    // between the two sends.
    EXPECT_LT(write.unanswered, retry - t0);
}

TEST(WireLimits, AreTheModelsOwnTimesForAHostThatTakesNone)
{
    std::string image;
    for (int i = 0; i < 100; ++i) image += static_cast<char>(i * 37);
    const devsim::WireOptions w;
    const auto limits = devsim::transfer_limits(image, 0x8000, w);
    ASSERT_EQ(limits.error, "");
    EXPECT_EQ(limits.blocks, 2u);
    nanoseconds write_bare{0}, write_best{0}, read_bare{0}, read_best{0};
    std::string padded = image;
    // Transfers go in whole blocks, so the 100 bytes are padded with zeros to 128 before the times
    // are worked out.
    padded.resize(128, '\0');
    for (std::uint32_t b = 0; b < 2; ++b) {
        const std::string block = padded.substr(64 * b, 64);
        const auto out = frames_of(command_lines(write_text(0x8000 + 64 * b, "02", {block.begin(), block.end()})));
        const auto ok = answer_frames({"O.K.0000"});
        // The bare time is bus time alone; the best time below adds the serial line, the device
        // and the USB latency for a host that loses no time.
        write_bare += bus_time_of(out) + bus_time_of(ok);
        write_best += ideal_exchange(out, ok, true, w);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < 64; i += 4) {
            std::string hex;
            // The cast keeps bytes from 0x80 up from turning negative where char is signed.
            for (std::size_t j = 0; j < 4; ++j) hex += devsim::hex_upper(static_cast<std::uint8_t>(block[i + j]), 2);
            texts.push_back(hex);
        }
        const auto in = frames_of(command_lines(read_text(0x8000 + 64 * b, 64)));
        read_bare += bus_time_of(in) + bus_time_of(answer_frames(texts));
        read_best += ideal_exchange(in, answer_frames(texts), false, w);
    }
    EXPECT_EQ(limits.write_bare, write_bare);
    EXPECT_EQ(limits.write_best, write_best);
    EXPECT_EQ(limits.read_bare, read_bare);
    EXPECT_EQ(limits.read_best, read_best);
    const std::string text = devsim::limits_text(limits);
    // A result of 0 from rfind with position 0 means that the text starts this way. The byte count
    // is that of the image, 100, not of the padded blocks.
    EXPECT_EQ(text.rfind("write bytes=100 blocks=2 bare_us=", 0), 0u) << text;
    EXPECT_NE(text.find("\nread bytes=100 blocks=2 "), std::string::npos) << text;
}

} // namespace
