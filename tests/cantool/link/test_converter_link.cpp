#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cantool/link/converter_link.h"
#include "cantool/link/converter_text.h"
#include "cantool/link/pty_peer.h"

namespace {

using namespace std::chrono_literals;

Timing quick()
{
    Timing t = Timing::fast();
    t.poll_pause = 5ms;
    t.silence_quiet_polls = 2;
    return t;
}

// A pty whose far end the test plays, with the link on the near end.
class LinkPty : public ::testing::Test {
protected:
    LinkPty() : port_(open_serial_port(peer_.slave_path(), timing_)), link_(*port_, timing_) {}

    Timing timing_ = quick();
    PtyPeer peer_;
    std::unique_ptr<SerialPort> port_;
    ConverterLink link_;
};

TEST_F(LinkPty, SendFrameWritesTheLineWithCrLf)
{
    link_.Send_Frame("DISABLE BIN MODE");
    EXPECT_EQ(peer_.read_bytes(18, 2s), "DISABLE BIN MODE\r\n");
}

TEST_F(LinkPty, SendFrameDropsUnreadInputButNoneOfOurOwnLines)
{
    peer_.write("PR=old answer\r\n");
    std::this_thread::sleep_for(20ms);
    // Far side reads nothing until all lines are out: each Send_Frame's
    // discard must keep the lines written before it.
    for (int i = 0; i < 30; ++i) {
        link_.Send_Frame("LINE " + std::to_string(i));
        link_.pause(Timing{}.line_pause); // the product's pacing
    }
    std::string expected;
    for (int i = 0; i < 30; ++i) expected += "LINE " + std::to_string(i) + "\r\n";
    EXPECT_EQ(peer_.read_bytes(expected.size(), 5s), expected);
    EXPECT_EQ(port_->bytes_waiting(), 0u); // the old answer went with the first discard
}

TEST_F(LinkPty, SetupSendsTheSixLinesAtIndexEight)
{
    link_.setup_converter(8);
    std::string expected;
    for (const auto& l : converter_setup_lines(8)) expected += l + "\r\n";
    const std::string got = peer_.read_bytes(expected.size(), 5s);
    EXPECT_EQ(got, expected);
    EXPECT_NE(got.find("BAUDRATE_CAN=0003D090\r\nENABLE CAN RXTX\r\n"), std::string::npos);
}

TEST_F(LinkPty, SilenceWaitJoinsAReportSplitOverTwoWrites)
{
    // A generous quiet time, so a busy machine cannot stretch the gap
    // between the two writes past it.
    timing_.silence_quiet_polls = 40;
    ConverterLink link(*port_, timing_);
    std::thread writer([&] {
        peer_.write("PR=220559FF 30343130");
        std::this_thread::sleep_for(7ms); // far shorter than the quiet time
        peer_.write("30303030\r\n");
    });
    const std::string text = link.silence_wait();
    writer.join();
    EXPECT_EQ(text, "PR=220559FF 3034313030303030\r\n");
}

TEST_F(LinkPty, SilenceWaitEndsEmptyWithoutAnswer)
{
    timing_.silence_empty_poll_limit = 20;
    ConverterLink link(*port_, timing_);
    EXPECT_EQ(link.silence_wait(), "");
}

TEST_F(LinkPty, SettleWaitReadsOnlyOnceTheCountStaysTheSame)
{
    std::thread writer([&] {
        for (int i = 0; i < 5; ++i) {
            peer_.write("PR=220559FF ");
            std::this_thread::sleep_for(2ms); // faster than one poll: the count keeps changing
        }
    });
    const std::string text = link_.settle_wait();
    writer.join();
    // Whatever it read, it read in one go once the input had settled:
    // whole chunks, never a torn one.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.size() % 12, 0u);
}

TEST_F(LinkPty, SettleWaitReadsAWaitingAnswerWhole)
{
    peer_.write("PR=22055900 0000000000000000\r\nPR=220559FF 0000000000000000\r\n");
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(link_.settle_wait(), "PR=22055900 0000000000000000\r\nPR=220559FF 0000000000000000\r\n");
}

TEST_F(LinkPty, SettleWaitEndsEmptyWithoutAnswer)
{
    timing_.settle_empty_poll_limit = 10;
    ConverterLink link(*port_, timing_);
    EXPECT_EQ(link.settle_wait(), "");
}

// A stream that never pauses and never settles: both waits end by their
// overall bound and keep no more than their buffer.
TEST_F(LinkPty, EndlessStreamIsBoundedInTimeAndSize)
{
    std::atomic<bool> run{true};
    std::thread flood([&] {
        std::string chunk = "PR=garbage\x01\xff";
        while (run.load()) {
            if (::write(peer_.fd(), chunk.data(), chunk.size()) < 0) {
                // non-blocking: a full pty simply takes nothing this time
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    timing_.silence_poll_limit = 60;
    timing_.settle_poll_limit = 60;
    timing_.silence_buffer = 500;
    timing_.settle_buffer = 300;
    ConverterLink link(*port_, timing_);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string a = link.silence_wait();
    const std::string b = link.settle_wait();
    const auto took = std::chrono::steady_clock::now() - t0;
    run = false;
    flood.join();
    EXPECT_LE(a.size(), 500u);
    EXPECT_LE(b.size(), 300u);
    EXPECT_FALSE(a.empty());
    EXPECT_LT(took, 10s); // 120 polls of 5 ms, with much slack for a loaded machine
}

TEST_F(LinkPty, VeryLongLineKeepsTheFirstBufferFull)
{
    timing_.silence_buffer = 1000;
    ConverterLink link(*port_, timing_);
    std::thread writer([&] { peer_.write(std::string(3000, 'A')); });
    const std::string text = link.silence_wait();
    writer.join();
    EXPECT_EQ(text, std::string(1000, 'A'));
}

TEST_F(LinkPty, HungUpLineIsAnErrorWithTheSystemsWords)
{
    peer_.close();
    EXPECT_THROW(link_.silence_wait(), LinkError);
    try {
        link_.Send_Frame("DISABLE BIN MODE");
        FAIL() << "a write to a hung-up line must fail";
    } catch (const LinkError& e) {
        EXPECT_NE(std::string(e.what()).find(peer_.slave_path()), std::string::npos) << e.what();
    }
}

TEST_F(LinkPty, StopRequestEndsAPauseEarly)
{
    std::atomic<bool> cancel{false};
    ConverterLink link(*port_, timing_, &cancel);
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        cancel = true;
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(link.pause(30s), LinkCancelled);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
}

} // namespace
