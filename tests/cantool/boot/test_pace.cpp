/*
 * Feeds a Pace with made-up answer results and checks the two values it derives from them: the gap
 * between lines and the number of empty polls to wait for an answer. No port or clock is involved.
 * Each test fills a Timing first, usually through read_pace, and then builds the Pace from it.
 * Only the adaptive mode reacts to what answered reports.
 */
#include "cantool/boot/pace.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;

TEST(Pace, DescribedAndFixedNeverMove)
{
    Pace described{Timing{}};
    EXPECT_EQ(described.gap(), microseconds(10000));
    described.answered(Pace::Answer::Failed);
    EXPECT_EQ(described.gap(), microseconds(10000));
    EXPECT_EQ(described.describe(), "described (10000 us per line)");

    // A bare number selects a fixed gap in microseconds, which trouble must not widen.
    Timing t;
    ASSERT_TRUE(read_pace("500", t));
    Pace fixed{t};
    fixed.answered(Pace::Answer::Late);
    EXPECT_EQ(fixed.gap(), microseconds(500));
}

TEST(Pace, AdaptiveWidensOnTroubleAndNarrowsOnARunOfGoodAnswers)
{
    Timing t;
    ASSERT_TRUE(read_pace("adaptive", t));
    // A short run keeps the sequence below easy to follow: every fourth good answer in a row may
    // narrow the gap.
    t.pace_good_run = 4;
    Pace p{t};
    EXPECT_EQ(p.gap(), Pace::Frame_Time);
    p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), Pace::Frame_Time); // never below one frame time
    p.answered(Pace::Answer::Failed);
    // Each failed or late answer doubles the gap, so 131 us becomes 262 and then 524.
    EXPECT_EQ(p.gap(), 2 * Pace::Frame_Time);
    p.answered(Pace::Answer::Late);
    EXPECT_EQ(p.gap(), 4 * Pace::Frame_Time);
    // From 524 us, five doublings already pass 10000 us; the remaining failures show that the cap
    // holds.
    for (int i = 0; i < 20; ++i) p.answered(Pace::Answer::Failed);
    EXPECT_EQ(p.gap(), microseconds(10000)); // up to the described pacing, no further
    // Three good answers are one short of a run and change nothing; the fourth takes off a
    // quarter, 10000 to 7500 us.
    for (int i = 0; i < 3; ++i) p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), microseconds(10000));
    p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), microseconds(7500));
    for (int i = 0; i < 400; ++i) p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), Pace::Frame_Time);
    EXPECT_EQ(p.describe(), "adaptive (now 131 us per line)");
}

TEST(Pace, ValuesThatAreNoPaceAreRefused)
{
    // Besides text, signs, units and exponents, a leading blank is refused, and so are numbers
    // that are too large; the longest one does not even fit in 64 bits.
    for (const char* bad : {"", "fast", "-1", "1e3", "12us", "1000001", "99999999999999999999", " 10"}) {
        Timing t;
        EXPECT_FALSE(read_pace(bad, t)) << bad;
        // A refused value leaves the mode as it was, so a caller can go on with the default.
        EXPECT_EQ(t.pace_mode, PaceMode::Described) << bad;
    }
    Timing t;
    // Zero is a valid fixed pace, not a missing value.
    EXPECT_TRUE(read_pace("0", t));
    EXPECT_EQ(t.pace_mode, PaceMode::Fixed);
}

} // namespace

namespace {

// The limit comes from 20 times a remembered answer time, divided by the 10 ms poll, and stays
// between 25 polls and the full limit. It applies only after a whole run of good answers and is
// dropped again by a failure.
TEST(Pace, AdaptiveBoundsTheWaitForAnAnswerByTheAnswersItHasSeen)
{
    Timing t;
    ASSERT_TRUE(read_pace("adaptive", t));
    t.pace_good_run = 4;
    const int full = t.silence_empty_poll_limit; // 1100 polls of 10 ms
    Pace p{t};
    EXPECT_EQ(p.empty_poll_limit(), full); // nothing seen yet
    for (int i = 0; i < 3; ++i) p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), full); // not a whole run yet
    p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), 25);   // 20 x 4 ms is below the 250 ms floor
    p.answered(Pace::Answer::Late, microseconds(60000));
    EXPECT_EQ(p.empty_poll_limit(), 120);  // 20 x 60 ms: a late answer still counts as answered
    p.answered(Pace::Answer::Failed);
    EXPECT_EQ(p.empty_poll_limit(), full); // after a failure, the full wait until the next run
    for (int i = 0; i < 4; ++i) p.answered(Pace::Answer::Good, microseconds(4000));
    // Only a range is checked here, so the speed at which an old slow answer fades stays open.
    EXPECT_LT(p.empty_poll_limit(), 120);  // the slow answer fades
    EXPECT_GE(p.empty_poll_limit(), 25);
    for (int i = 0; i < 200; ++i) p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), 25);
    // 20 x 2 s would be 4000 polls, so the cap of 1100 applies at once, without waiting for a run.
    p.answered(Pace::Answer::Good, microseconds(2000000));
    EXPECT_EQ(p.empty_poll_limit(), full); // never beyond the full wait

    Pace described{Timing{}};
    for (int i = 0; i < 20; ++i) described.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(described.empty_poll_limit(), full);
}

} // namespace
