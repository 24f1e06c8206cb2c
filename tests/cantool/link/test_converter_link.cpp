#include <gtest/gtest.h>

#include <atomic>

#include "cantool/link/converter_link.h"
#include "cantool/link/converter_text.h"
#include "support/link/scripted_port.h"
#include "support/pty.h"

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
    LinkPty() : port_(open_serial_port(peer_.path(), timing_)), link_(*port_, timing_) {}

    Timing timing_ = quick();
    Pty peer_;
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
    ASSERT_TRUE(peer_.write("PR=old answer\r\n"));
    ASSERT_TRUE(port_->wait_readable(5s));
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

TEST_F(LinkPty, HungUpLineIsAnErrorWithTheSystemsWords)
{
    peer_.close();
    EXPECT_THROW(link_.silence_wait(), LinkError);
    try {
        link_.Send_Frame("DISABLE BIN MODE");
        FAIL() << "a write to a hung-up line must fail";
    } catch (const LinkError& e) {
        EXPECT_NE(std::string(e.what()).find(peer_.path()), std::string::npos) << e.what();
    }
}

// The waits on a scripted port and a hand-moved clock: every bound and
// every quiet time is checked to the poll, and nothing really sleeps.
class LinkScripted : public ::testing::Test {
protected:
    ConverterLink link(const std::atomic<bool>* cancel = nullptr) { return ConverterLink(port_, timing_, cancel, clock_); }

    Timing timing_ = quick();
    ManualClock clock_;
    ScriptedPort port_{clock_};
};

TEST_F(LinkScripted, SetupSendsTheSixLinesAtIndexEightEachFollowedByItsPause)
{
    link().setup_converter(8);
    std::string expected;
    for (const auto& l : converter_setup_lines(8)) expected += l + "\r\n";
    EXPECT_EQ(port_.written(), expected);
    EXPECT_NE(port_.written().find("BAUDRATE_CAN=0003D090\r\nENABLE CAN RXTX\r\n"), std::string::npos);
    EXPECT_EQ(clock_.elapsed(), 6 * timing_.line_pause);
}

// A report split over two writes is one answer while no two empty polls
// fall between its parts, and ends at the first part once they do: the
// second part is then the next wait's business.
TEST_F(LinkScripted, SilenceWaitJoinsPartsCloserThanTheQuietTimeOnly)
{
    struct Case {
        std::chrono::milliseconds gap;
        std::string expected;
        std::chrono::milliseconds ends_at;
    };
    const std::string first = "PR=220559FF 30343130", second = "30303030\r\n";
    // Polls at 0, 5, 10, ... ms; the answer ends after two empty polls.
    for (const Case& c : {Case{7ms, first + second, 20ms}, Case{10ms, first + second, 20ms},
                          Case{11ms, first, 10ms}, Case{30ms, first, 10ms}}) {
        ManualClock clock;
        ScriptedPort port(clock);
        port.say_at(0ms, first);
        port.say_at(c.gap, second);
        ConverterLink link(port, timing_, nullptr, clock);
        EXPECT_EQ(link.silence_wait(), c.expected) << c.gap.count();
        EXPECT_EQ(clock.elapsed(), c.ends_at) << c.gap.count();
    }
}

TEST_F(LinkScripted, WaitsEndEmptyWithoutAnswerAfterExactlyTheirPolls)
{
    timing_.silence_empty_poll_limit = 20;
    timing_.settle_empty_poll_limit = 10;
    EXPECT_EQ(link().silence_wait(), "");
    // More than 20 empty polls: the 21st ends it, 20 pauses after the first.
    EXPECT_EQ(clock_.elapsed(), 20 * timing_.poll_pause);
    EXPECT_EQ(link().settle_wait(), "");
    // The 10th empty poll ends it, 9 pauses after the first.
    EXPECT_EQ(clock_.elapsed(), (20 + 9) * timing_.poll_pause);
}

TEST_F(LinkScripted, SettleWaitReadsOnlyOnceTheCountStaysTheSame)
{
    // Faster than one poll: the count keeps changing until the last piece.
    for (int i = 0; i < 5; ++i) port_.say_at(i * 2ms, "PR=220559FF ");
    const std::string text = link().settle_wait();
    // Read in one go once the input had settled: whole chunks, never a torn one.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.size() % 12, 0u);
    // Polls at 0 (12 bytes), 5 (36), 10 (60), 15 (60 again): all of it, at 15 ms.
    std::string all;
    for (int i = 0; i < 5; ++i) all += "PR=220559FF ";
    EXPECT_EQ(text, all);
    EXPECT_EQ(clock_.elapsed(), 15ms);
}

TEST_F(LinkScripted, SettleWaitReadsAWaitingAnswerWhole)
{
    port_.say_at(0ms, "PR=22055900 0000000000000000\r\nPR=220559FF 0000000000000000\r\n");
    EXPECT_EQ(link().settle_wait(), "PR=22055900 0000000000000000\r\nPR=220559FF 0000000000000000\r\n");
}

// The far side pours out a chunk every millisecond for a minute.
class Flood : public ScriptedPort::FarSide {
public:
    void hear(std::string_view, ScriptedPort::time_point) override {}
    std::string said_by(ScriptedPort::time_point now) override
    {
        std::string out;
        for (; next_ <= now && next_ < end_; next_ += 1ms) out += "PR=garbage\x01\xff";
        return out;
    }
    std::optional<ScriptedPort::time_point> next_due() const override
    {
        return next_ < end_ ? std::optional(next_) : std::nullopt;
    }

private:
    ScriptedPort::time_point next_ = ManualClock::origin(), end_ = ManualClock::origin() + 60s;
};

// A stream that never pauses and never settles: both waits end by their
// overall bound and keep no more than their buffer.
TEST_F(LinkScripted, EndlessStreamIsBoundedInTimeAndSize)
{
    Flood flood;
    ScriptedPort port(clock_, &flood);
    timing_.silence_poll_limit = 60;
    timing_.settle_poll_limit = 60;
    timing_.silence_buffer = 500;
    timing_.settle_buffer = 300;
    ConverterLink link(port, timing_, nullptr, clock_);
    const std::string a = link.silence_wait();
    const auto after_silence = clock_.elapsed();
    const std::string b = link.settle_wait();
    EXPECT_LE(a.size(), 500u);
    EXPECT_LE(b.size(), 300u);
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
    // 60 polls, 59 pauses between them; the settle wait reads at its 61st poll.
    EXPECT_EQ(after_silence, 59 * timing_.poll_pause);
    EXPECT_EQ(clock_.elapsed() - after_silence, 60 * timing_.poll_pause);
}

TEST_F(LinkScripted, VeryLongLineKeepsTheFirstBufferFull)
{
    timing_.silence_buffer = 1000;
    port_.say_at(0ms, std::string(3000, 'A'));
    EXPECT_EQ(link().silence_wait(), std::string(1000, 'A'));
}

TEST_F(LinkScripted, StopRequestEndsAPauseEarly)
{
    std::atomic<bool> cancel{false};
    clock_.at(20ms, [&] { cancel = true; });
    EXPECT_THROW(link(&cancel).pause(30s), LinkCancelled);
    // Looked at every 10 ms: the request is seen at the next look.
    EXPECT_EQ(clock_.elapsed(), 20ms);
}

TEST_F(LinkScripted, HungUpLineIsAnError)
{
    port_.hang_up();
    EXPECT_THROW(link().silence_wait(), LinkError);
    EXPECT_THROW(link().Send_Frame("DISABLE BIN MODE"), LinkError);
}

} // namespace
