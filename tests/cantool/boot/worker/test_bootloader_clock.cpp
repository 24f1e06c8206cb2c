#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "cantool/boot/worker/bootloader.h"
#include "cantool/boot/worker/pace.h"
#include "cantool/link/converter_link.h"
#include "cantool/link/converter_text.h"
#include "support/link/scripted_port.h"

namespace {

using namespace std::chrono_literals;

// The bootloader on a scripted port and a hand-moved clock, with the
// default timing: its line pacing and the time it measures for an
// answer come out exact.
class BootloaderOnAClock : public ::testing::Test {
protected:
    BootloaderOnAClock()
    {
        for (std::size_t i = 0; i < 64; ++i) boot_.buf_rd[i] = static_cast<std::uint8_t>(i * 5);
    }

    std::size_t lines_written() const
    {
        const std::string& w = port_.written();
        std::size_t n = 0;
        for (auto at = w.find("\r\n"); at != std::string::npos; at = w.find("\r\n", at + 2)) ++n;
        return n;
    }

    Timing timing_;
    ManualClock clock_;
    ScriptedPort port_{clock_};
    ConverterLink link_{port_, timing_, nullptr, clock_};
    Bootloader boot_{link_};
};

TEST_F(BootloaderOnAClock, StandardPaceFollowsEveryLineWithTheLinePause)
{
    boot_.Write_Write_Command(0, 0x8000, kCmdWriteMemory, 64);
    EXPECT_EQ(lines_written(), 19u);
    // The pause after each line but the last comes before it: as many pauses as lines.
    EXPECT_EQ(clock_.elapsed(), 19 * timing_.line_pause);
}

TEST_F(BootloaderOnAClock, AnswerTimeCountsFromTheCommandsLastLine)
{
    const std::string answer = "PR=220559FF " + pack_chars("O.K.0000") + "\r\n";
    port_.reply("SEND_PACKET=220559FE", 3500us, answer);
    boot_.Write_Write_Command(0, 0x8000, kCmdWriteMemory, 64);
    const auto sent = clock_.elapsed();
    // The length frame goes last.
    EXPECT_EQ(port_.written().rfind("SEND_PACKET="), port_.written().rfind("SEND_PACKET=220559FE"));
    ASSERT_TRUE(boot_.Wait_Responce_Write_CMD());
    EXPECT_TRUE(boot_.last_answer_complete);
    EXPECT_EQ(boot_.last_answer_time, 3500us);
    // Taken the moment it was complete, not a poll later.
    EXPECT_EQ(clock_.elapsed() - sent, 3500us);
}

TEST_F(BootloaderOnAClock, NoAnswerEndsAfterTheEmptyPollBound)
{
    boot_.Write_Write_Command(0, 0x8000, kCmdWriteMemory, 64);
    const auto sent = clock_.elapsed();
    EXPECT_FALSE(boot_.Wait_Responce_Write_CMD());
    EXPECT_FALSE(boot_.last_answer_complete);
    // More than silence_empty_poll_limit empty polls of poll_pause each.
    EXPECT_EQ(clock_.elapsed() - sent, (timing_.silence_empty_poll_limit + 1) * timing_.poll_pause);
}

} // namespace

namespace {

using std::chrono::microseconds;

std::string report(const std::string& eight) { return "PR=220559FF " + pack_chars(eight) + "\r\n"; }

// A 16-byte read answer: 00 01 02 … 0F.
std::string read_answer()
{
    return report("00010203") + report("04050607") + report("08090A0B") + report("0C0D0E0F");
}

// The bootloader's side: answers `delay` after each length frame it hears.
class AnsweringDevice final : public ScriptedPort::FarSide {
public:
    LinkClock::duration delay = 400us;
    std::string answer = read_answer();

    void hear(std::string_view bytes, LinkClock::time_point now) override
    {
        if (bytes.find("SEND_PACKET=220559FE") != std::string_view::npos) due_.emplace(now + delay, answer);
    }
    std::string said_by(LinkClock::time_point now) override
    {
        std::string out;
        for (auto it = due_.begin(); it != due_.end() && it->first <= now; it = due_.erase(it)) out += it->second;
        return out;
    }
    std::optional<LinkClock::time_point> next_due() const override
    {
        if (due_.empty()) return std::nullopt;
        return due_.begin()->first;
    }

private:
    std::multimap<LinkClock::time_point, std::string> due_;
};

// An answer begins only after its command is complete. At the adaptive pace
// a read command's three lines go out 131 us apart; the last one waits for
// the input to have been quiet for two frame times.
class AnswerAfterItsCommand : public ::testing::Test {
protected:
    AnswerAfterItsCommand() { boot_.set_pace(&pace_); }
    bool read16()
    {
        boot_.Write_Read_Command(0, 0x78000, kCmdReadMemory, 16);
        sent_ = clock_.elapsed();
        return boot_.Wait_Responce_Read_CMD(16);
    }
    bool got_the_answer() const
    {
        for (std::size_t i = 0; i < 16; ++i)
            if (boot_.buf_rd[i] != i) return false;
        return true;
    }

    static Timing adaptive()
    {
        Timing t;
        t.pace_mode = PaceMode::Adaptive;
        return t;
    }
    Timing timing_ = adaptive();
    ManualClock clock_;
    AnsweringDevice device_;
    ScriptedPort port_{clock_, &device_};
    ConverterLink link_{port_, timing_, nullptr, clock_};
    Bootloader boot_{link_};
    Pace pace_{timing_};
    LinkClock::duration sent_{};
};

TEST_F(AnswerAfterItsCommand, ReportsBeforeTheLastLineAreStraysWhenEverTheyCome)
{
    struct Case {
        const char* name;
        microseconds stray_at;   // after the first line
        microseconds last_line;  // when the length frame goes out
    };
    const microseconds T = Pace::Frame_Time;
    // Without input the length frame keeps the schedule (2 T); a stray in
    // either watched turn holds it until the quiet time after the stray.
    for (const Case& c : {Case{"DuringTheFirstGap", 50us, 50us + Pace::Quiet_Time},
                          Case{"JustBeforeTheLastLine", 2 * T - 1us, 2 * T - 1us + Pace::Quiet_Time},
                          Case{"InTheLastTurn", T + 10us, T + 10us + Pace::Quiet_Time}}) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        AnsweringDevice device;
        ScriptedPort port{clock, &device};
        ConverterLink link{port, timing_, nullptr, clock};
        Bootloader boot{link};
        Pace pace{timing_};
        boot.set_pace(&pace);
        port.say_at(c.stray_at, report("A5A5A5A5") + report("A5A5A5A5"));
        boot.Write_Read_Command(0, 0x78000, kCmdReadMemory, 16);
        EXPECT_EQ(clock.elapsed(), c.last_line);
        ASSERT_TRUE(boot.Wait_Responce_Read_CMD(16));
        for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(boot.buf_rd[i], i);
        EXPECT_EQ(link.stray_reports(), 2);
    }
}

TEST_F(AnswerAfterItsCommand, AnAnswerWithReportsTooManyIsAskedForAgain)
{
    // Two more reports right with it: which sixteen are the answer? None is taken.
    device_.answer = read_answer() + report("A5A5A5A5") + report("A5A5A5A5");
    boot_.buf_rd.fill(0xEE);
    EXPECT_FALSE(read16());
    EXPECT_EQ(boot_.buf_rd[0], 0xEE);
    EXPECT_EQ(link_.stray_reports(), 6);
    // Later than two frame times after it, they are strays: dropped before
    // the next command's last line.
    device_.answer = read_answer();
    // (after the next answer and the time listened after it, within the command after that)
    port_.say_at(clock_.elapsed() + 3 * Pace::Frame_Time + device_.delay + Pace::Quiet_Time + 100us,
                 report("A5A5A5A5") + report("A5A5A5A5"));
    ASSERT_TRUE(read16());
    EXPECT_TRUE(got_the_answer());
    ASSERT_TRUE(read16());
    EXPECT_TRUE(got_the_answer());
    EXPECT_EQ(link_.stray_reports(), 8);
}

TEST_F(AnswerAfterItsCommand, ANextCommandKeepsTheGapAfterTheLastLineOfTheOneBefore)
{
    // At the line pace the answer comes 1 ms after the length frame; the
    // next command's first line still waits the line pause after it.
    pace_.found_with(microseconds(10000));
    device_.delay = 1ms;
    ASSERT_TRUE(read16());
    EXPECT_EQ(sent_, 20ms);
    ASSERT_TRUE(read16());
    EXPECT_EQ(sent_, 20ms + 10ms + 20ms);
}

TEST_F(AnswerAfterItsCommand, InputThatNeverPausesCannotHoldTheLastLine)
{
    for (int i = 0; i < 2000; ++i) port_.say_at(microseconds(20 * i), "PR=29F00201 0000000000000000\r\n");
    device_.answer.clear();
    boot_.Write_Read_Command(0, 0x78000, kCmdReadMemory, 16);
    // Two turns, the quiet time and silence_quiet_polls polls at most.
    EXPECT_LE(clock_.elapsed(), 2 * Pace::Frame_Time + Pace::Quiet_Time + timing_.silence_quiet_polls * timing_.poll_pause + 1us);
    EXPECT_NE(port_.written().find("SEND_PACKET=220559FE"), std::string::npos);
}

} // namespace
