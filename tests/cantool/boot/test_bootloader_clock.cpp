#include <gtest/gtest.h>

#include <algorithm>

#include "cantool/boot/bootloader.h"
#include "cantool/link/converter_text.h"
#include "support/link/scripted_port.h"

namespace {

using namespace std::chrono_literals;

// The bootloader on a scripted port and a hand-moved clock, with the
// described timing: its line pacing and the time it measures for an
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

TEST_F(BootloaderOnAClock, DescribedPaceFollowsEveryLineWithTheLinePause)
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
