/*
 * Checks how the simulated device and its answers behave once faults, a start-up time or a minimum
 * frame spacing are switched on. Each test builds its own SimFixture, enters the bootloader first,
 * then sends command texts and compares the reports, the counters and the simulated memory. Time
 * moves only when a test advances f.now or hands a later time to take_output, so limits are tested
 * to the exact millisecond. The "every nth" and "after n" faults count over the life of one
 * simulator, so adding, removing or reordering a command shifts which later answer is hit.
 */
#include "devsim/sim_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace devsim_test;
using std::chrono::milliseconds;

// The first argument spoils answers on their way out, the second makes the device itself
// misbehave. Leaving out the second keeps its default values, so a test sets just the fault it is
// about.
devsim::SimulatorOptions with_faults(devsim::AnswerFaults faults, devsim::BootloaderFaults device = {})
{
    devsim::SimulatorOptions o;
    o.answer_faults = faults;
    o.device_faults = device;
    return o;
}

// Fourteen characters: 00, the address 000000, the code 50 and the count 0000. command_lines pads
// them to 16, so the command takes two data frames plus a length frame "01400000". The counts of
// three frames in the tests below come from this.
const std::string kInBoot = "00000000500000";

TEST(AnswerFaults, DropEveryNthAnswerLeavesOutExactlyThose)
{
    SimFixture f(with_faults({.drop_every = 3}));
    f.enter_boot();
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 6; ++i) sizes.push_back(f.command(kInBoot).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 0, 2, 2, 0}));
    EXPECT_EQ(f.sim.counters().answers_dropped, 2u);
    EXPECT_EQ(f.sim.counters().command_count(0x50), 6u); // still carried out
}

// Writes and reads share one count here: the write to 8040 is answer 2 and the second read is
// answer 4, so both are spoiled, while answers 1 and 3 stay sound. Another command in between
// would change which ones are hit.
TEST(AnswerFaults, CorruptEveryNthAnswerSpoilsWriteAndReadAnswers)
{
    SimFixture f(with_faults({.corrupt_every = 2}));
    f.enter_boot();
    EXPECT_EQ(f.command(write_text(0x8000, "02", bytes_0_to(64)))[0].text, "O.K.0000");
    const auto spoiled_write = f.command(write_text(0x8040, "02", bytes_0_to(64)));
    EXPECT_EQ(spoiled_write[0].text.find("O.K."), std::string::npos);
    EXPECT_EQ(f.command(read_text(0x8000, 16))[0].text, "01080F16");
    const auto spoiled_read = f.command(read_text(0x8000, 16));
    ASSERT_EQ(spoiled_read.size(), 4u);
    // Byte i of the test pattern is i * 7 + 1, so the first four are 01 08 0F 16. The spoiled
    // answer has a Z in place of the third character.
    EXPECT_EQ(spoiled_read[0].text, "01Z80F16"); // no longer hex text
    EXPECT_EQ(f.sim.counters().answers_corrupted, 2u);
    // The memory itself is sound: only the answer was spoiled.
    EXPECT_EQ(f.sim.memory().read(0x8040), 0x01);
}

// The numbers in drop_answers and corrupt_answers start at 1, and a dropped answer still uses up
// its number: after 2 is dropped, the next answer is 3 and gets spoiled.
TEST(AnswerFaults, OnlyTheNamedAnswersAreDroppedOrSpoiled)
{
    devsim::AnswerFaults faults;
    faults.drop_answers = {2, 5};
    faults.corrupt_answers = {3};
    SimFixture f(with_faults(faults));
    f.enter_boot();
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        const auto answer = f.command(kInBoot);
        seen.push_back(answer.empty() ? "-" : answer[0].text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"BOOT0001", "-", "BOZT0001", "BOOT0001", "-", "BOOT0001"}));
    EXPECT_EQ(f.sim.counters().answers_dropped, 2u);
    EXPECT_EQ(f.sim.counters().answers_corrupted, 1u);
}

TEST(AnswerFaults, ASplitInBootAnswerSendsItsSecondFrameLater)
{
    SimFixture f(with_faults({.split_boot_answer = milliseconds(20)}));
    f.enter_boot();
    const auto first = reports(f.send(command_lines(kInBoot)));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text, "BOOT0001");
    // One millisecond early nothing may come out; at exactly 20 ms the second frame must. The test
    // passes these times straight to take_output and leaves f.now alone.
    EXPECT_EQ(f.sim.take_output(f.now + milliseconds(19)), "");
    const auto second = reports(f.sim.take_output(f.now + milliseconds(20)));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].text, "READY000");
    // Other answers stay whole.
    EXPECT_EQ(f.command(read_text(0x78000, 16)).size(), 4u);
}

// The stray reports are due 30 ms after the read. The write is sent 5 ms later, so 24 ms after
// that is still too early (29) and 25 ms is exactly on time (30). The write's own answer overtakes
// them, because output is ordered by due time and not by the order of the commands.
TEST(AnswerFaults, StrayReportsFollowEachReadAnswerInTheOrderTheyFallDue)
{
    SimFixture f(with_faults({.answer_tail = 3, .answer_tail_delay = milliseconds(30)}));
    f.enter_boot();
    EXPECT_EQ(f.command(read_text(0x78000, 16)).size(), 4u);
    f.now += milliseconds(5);
    EXPECT_EQ(f.command(write_text(0x8000, "02", bytes_0_to(64))).size(), 1u) << "no stray report yet";
    EXPECT_EQ(f.sim.take_output(f.now + milliseconds(24)), "");
    const auto tail = reports(f.sim.take_output(f.now + milliseconds(25)));
    ASSERT_EQ(tail.size(), 3u);
    for (const auto& r : tail) {
        EXPECT_EQ(r.id, "220559FF");
        EXPECT_EQ(r.text, "A5A5A5A5");
    }
    // Nothing is left in the queue, which also shows that the write added no stray reports of its
    // own.
    EXPECT_FALSE(f.sim.next_due());
}

TEST(AnswerFaults, InterleavedFramesSurroundAnswersWithOtherIdentifiers)
{
    SimFixture f(with_faults({.interleave = true}));
    f.enter_boot();
    const auto read = f.command(read_text(0x78000, 16));
    std::vector<std::string> wanted;
    std::size_t foreign = 0;
    // push_back returns void, so the counting arm is cast to void too; the conditional operator
    // needs both arms to match.
    for (const auto& r : read) (r.id == "220559FF" ? wanted.push_back(r.text) : void(++foreign));
    EXPECT_EQ(wanted, (std::vector<std::string>{"00000000", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"}));
    EXPECT_EQ(foreign, 5u); // before, between each pair, after
    EXPECT_NE(read.front().id, "220559FF");
    EXPECT_NE(read.back().id, "220559FF");
    // The in-boot answer keeps its second report from the bootloader.
    const auto in_boot = f.command(kInBoot);
    // The two reports of the answer sit next to each other at positions 1 and 2. Unlike in a read
    // answer, no other frame comes between them.
    ASSERT_EQ(in_boot.size(), 4u);
    EXPECT_NE(in_boot[0].id, "220559FF");
    EXPECT_EQ(in_boot[1].id, "220559FF");
    EXPECT_EQ(in_boot[2].id, "220559FF");
}

TEST(AnswerFaults, DelayedAnswerFallsDueAfterTheDelay)
{
    SimFixture f(with_faults({.delay = milliseconds(250)}));
    f.enter_boot();
    EXPECT_EQ(f.send(command_lines(kInBoot)), "");
    ASSERT_TRUE(f.sim.next_due());
    EXPECT_EQ(*f.sim.next_due(), f.now + milliseconds(250));
    EXPECT_EQ(f.sim.take_output(f.now + milliseconds(249)), "");
    EXPECT_EQ(reports(f.sim.take_output(f.now + milliseconds(250))).size(), 2u);
    EXPECT_FALSE(f.sim.next_due());
}

// The first two commands are answered. From the third on the device neither answers nor carries
// anything out, so 8040 stays unwritten and both later commands count as unanswered.
TEST(AnswerFaults, StopAfterNCommandsHangsTheDevice)
{
    SimFixture f(with_faults({}, {.stop_after = 2}));
    f.enter_boot();
    EXPECT_EQ(f.command(write_text(0x8000, "02", bytes_0_to(64))).size(), 1u);
    EXPECT_EQ(f.command(kInBoot).size(), 2u);
    EXPECT_TRUE(f.command(write_text(0x8040, "02", bytes_0_to(64))).empty());
    EXPECT_TRUE(f.command(kInBoot).empty());
    EXPECT_FALSE(f.sim.memory().written(0x8040));
    EXPECT_EQ(f.sim.counters().unanswered_commands, 2u);
}

TEST(AnswerFaults, CloseAfterNCommandsComesAfterTheLastAnswerIsOut)
{
    SimFixture f(with_faults({.delay = milliseconds(10), .close_after = 2}));
    f.enter_boot();
    EXPECT_FALSE(f.sim.close_due());
    f.send(command_lines(kInBoot));
    f.send(command_lines(kInBoot));
    // The close count is already reached here, but closing now would lose the queued frames. Both
    // answers fall due at the same time, which gives 2 * 2 = 4 reports below.
    EXPECT_FALSE(f.sim.close_due()); // second answer still queued
    EXPECT_EQ(reports(f.sim.take_output(f.now + milliseconds(10))).size(), 4u);
    EXPECT_TRUE(f.sim.close_due());
}

// The write is still acknowledged with O.K., so the damage shows only when memory is read back.
// Address 8045 is offset 5 in the block at 8040: 5 * 7 + 1 = 24 hex, stored as DB.
TEST(DeviceFaults, CorruptByteIsFlippedAfterEveryWriteCoveringIt)
{
    SimFixture f(with_faults({}, {.corrupt_byte = 0x8045}));
    f.enter_boot();
    const auto bytes = bytes_0_to(64);
    EXPECT_EQ(f.command(write_text(0x8000, "02", bytes))[0].text, "O.K.0000");
    EXPECT_EQ(f.sim.memory().read(0x8005), bytes[5]); // not covered
    EXPECT_EQ(f.command(write_text(0x8040, "02", bytes))[0].text, "O.K.0000");
    EXPECT_EQ(f.sim.memory().read(0x8045), static_cast<std::uint8_t>(bytes[5] ^ 0xFF));
    EXPECT_EQ(f.sim.memory().read(0x8046), bytes[6]);
    f.command(write_text(0x8040, "02", bytes)); // written again: flipped again from the new data
    EXPECT_EQ(f.sim.memory().read(0x8045), static_cast<std::uint8_t>(bytes[5] ^ 0xFF));
}

} // namespace

namespace {

TEST(BootStart, BootloaderIsDeafUntilItHasStarted)
{
    devsim::SimulatorOptions o;
    o.boot_start = milliseconds(3000);
    SimFixture f(o);
    f.enter_boot();
    EXPECT_TRUE(f.command(kInBoot).empty());
    // Two data frames and the length frame, each counted although the bootloader ignored them.
    EXPECT_EQ(f.sim.counters().frames_while_starting, 3u);
    f.now += milliseconds(2999);
    EXPECT_TRUE(f.command(kInBoot).empty());
    // The start time is inclusive: at exactly 3000 ms the bootloader listens.
    f.now += milliseconds(1);
    EXPECT_EQ(f.command(kInBoot).size(), 2u);
    // A partial text from before the start does not leak into the next command.
    EXPECT_EQ(f.sim.counters().bad_commands, 0u);
}

} // namespace

namespace {

// Splits command lines so each can be sent at its own time.
std::vector<std::string> lines_of(const std::string& text)
{
    // Each piece keeps its "\r\n", so it is a complete line when sent alone. Text after the last
    // "\r\n" is left out.
    std::vector<std::string> out;
    for (std::size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        out.push_back(text.substr(from, end + 2 - from));
    return out;
}

TEST(StrictPacing, TheBootloaderMissesFramesThatComeTooSoon)
{
    devsim::SimulatorOptions o;
    o.strict_pacing = milliseconds(5);
    SimFixture f(o);
    f.enter_boot(); // the boot request itself is heard by the application, whatever its pace
    // All at once: only the first frame is taken, the command never completes.
    EXPECT_TRUE(f.command(kInBoot).empty());
    EXPECT_EQ(f.sim.counters().frames_too_close, 2u);
    // 4 ms apart: each frame is too soon after the one taken before it.
    std::string out;
    for (const auto& line : lines_of(command_lines(kInBoot))) {
        f.now += milliseconds(4);
        out += f.send(line);
    }
    EXPECT_TRUE(reports(out).empty());
    // 5 ms apart: the command goes through.
    out.clear();
    // A gap of exactly the limit is enough. The clock moves before each send, so the first frame
    // also keeps its distance from the last one of the loop above.
    for (const auto& line : lines_of(command_lines(kInBoot))) {
        f.now += milliseconds(5);
        out += f.send(line);
    }
    EXPECT_EQ(reports(out).size(), 2u);
}

// Answers 1 and 2 are writes, and 2 passes unchanged without being counted as corrupted. Answer 3
// is the sound reference read; the loop then makes 4, 6 and 8 the spoiled reads.
TEST(AnswerFaults, SilentlySpoiledReadsStayHexAndMoveAboutMemoryUntouched)
{
    SimFixture f(with_faults({.corrupt_every = 2, .corrupt_silent = true}));
    f.enter_boot();
    const auto bytes = bytes_0_to(64);
    EXPECT_EQ(f.command(write_text(0x8000, "02", bytes))[0].text, "O.K.0000");
    EXPECT_EQ(f.command(write_text(0x8000, "02", bytes))[0].text, "O.K.0000") << "a write answer passes unchanged";
    std::vector<std::string> good;
    for (const auto& r : f.command(read_text(0x8000, 64))) good.push_back(r.text);
    ASSERT_EQ(good.size(), 16u);
    std::set<std::size_t> places;
    for (int n = 0; n < 3; ++n) {
        const auto spoiled = f.command(read_text(0x8000, 64));
        ASSERT_EQ(spoiled.size(), 16u);
        int changed = 0;
        for (std::size_t i = 0; i < spoiled.size(); ++i) {
            EXPECT_EQ(spoiled[i].text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << spoiled[i].text;
            for (std::size_t c = 0; c < 8; ++c)
                if (spoiled[i].text[c] != good[i][c]) {
                    ++changed;
                    // Position within the whole answer: 16 reports of 8 digits give places 0 to
                    // 127.
                    places.insert(i * 8 + c);
                }
        }
        EXPECT_EQ(changed, 1);
        // This read keeps the count in step. Without it, every other pass of the loop would get a
        // sound answer.
        f.command(read_text(0x8000, 64)); // an odd answer: sound
    }
    EXPECT_EQ(places.size(), 3u) << "each spoiled answer is spoiled elsewhere";
    EXPECT_EQ(f.sim.counters().answers_corrupted, 3u);
    EXPECT_EQ(f.sim.memory().read(0x8000), bytes[0]);
}

} // namespace
