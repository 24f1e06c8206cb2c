#include "cantool/boot/worker/pace.h"
#include "common/pace_limit.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;

TEST(Pace, StandardAndFixedNeverMove)
{
    Pace standard{Timing{}};
    EXPECT_EQ(standard.gap(), microseconds(10000));
    standard.answered(Pace::Answer::Failed);
    EXPECT_EQ(standard.gap(), microseconds(10000));
    EXPECT_EQ(standard.describe(), "standard (10000 us per line)");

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
    t.pace_good_run = 4;
    Pace p{t};
    const auto T = Pace::Frame_Time;
    EXPECT_EQ(p.gap(), T);
    p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), T); // never below one frame time
    // A lost answer: the command's next try is slower, the pace stays.
    p.answered(Pace::Answer::Failed);
    EXPECT_EQ(p.gap(), 2 * T);
    p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), T);
    // A late answer slows the pace down.
    p.answered(Pace::Answer::Late);
    EXPECT_EQ(p.gap(), 2 * T);
    // Two commands in a row that fail at their first try slow it down too.
    p.answered(Pace::Answer::Failed);
    p.answered(Pace::Answer::Good);
    p.answered(Pace::Answer::Failed);
    EXPECT_EQ(p.gap(), 8 * T); // the pace doubled, and this is its retry
    p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), 4 * T);
    // A command that needed more than one slower try sets the pace to the gap that went through.
    p.answered(Pace::Answer::Failed);
    p.answered(Pace::Answer::Failed);
    p.answered(Pace::Answer::Failed);
    EXPECT_EQ(p.gap(), 32 * T);
    p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), 32 * T);
    for (int i = 0; i < 20; ++i) p.answered(Pace::Answer::Failed);
    EXPECT_EQ(p.gap(), microseconds(10000)); // up to the 10 ms line pace, no further
    p.answered(Pace::Answer::Good);
    for (int i = 0; i < 3; ++i) p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), microseconds(10000));
    p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), microseconds(7500));
    for (int i = 0; i < 400; ++i) p.answered(Pace::Answer::Good);
    EXPECT_EQ(p.gap(), Pace::Frame_Time);
    EXPECT_EQ(p.describe(), "adaptive (now 131 us per line)");
}

// A line that loses every third answer leaves the pace where it is; a
// device that takes no frame at the pace's gap raises it until one goes.
TEST(Pace, LossesNowAndThenLeaveThePaceAndFailuresEveryTimeRaiseIt)
{
    Timing t;
    ASSERT_TRUE(read_pace("adaptive", t));
    Pace lossy{t};
    for (int i = 0; i < 301; ++i) lossy.answered(i % 3 == 2 ? Pace::Answer::Failed : Pace::Answer::Good);
    EXPECT_EQ(lossy.gap(), Pace::Frame_Time);

    // Frames closer than 1 ms are missed: fail, and the retry at twice the gap fails too.
    Pace strict{t};
    int failures = 0;
    for (int command = 0; command < 200; ++command) {
        while (strict.gap() < microseconds(1000)) {
            ++failures;
            strict.answered(Pace::Answer::Failed);
        }
        strict.answered(Pace::Answer::Good);
    }
    EXPECT_GE(strict.gap(), microseconds(750)); // at most one quarter below what goes through
    EXPECT_LT(failures, 60) << "about one failed try in every nine commands";
}

TEST(Pace, ValuesThatAreNoPaceAreRefused)
{
    for (const char* bad : {"", "fast", "-1", "1e3", "12us", "1000001", "99999999999999999999", " 10"}) {
        Timing t;
        EXPECT_FALSE(read_pace(bad, t)) << bad;
        EXPECT_EQ(t.pace_mode, PaceMode::Standard) << bad;
    }
    Timing t;
    EXPECT_TRUE(read_pace("0", t));
    EXPECT_EQ(t.pace_mode, PaceMode::Fixed);
    // The 10 ms line pace by its word, and by the word stored settings may still hold.
    for (const char* word : {Pace_Standard_Word, Pace_Former_Standard_Word}) {
        EXPECT_TRUE(read_pace(word, t)) << word;
        EXPECT_EQ(t.pace_mode, PaceMode::Standard) << word;
    }
}

} // namespace

namespace {

TEST(Pace, AdaptiveBoundsTheWaitForAnAnswerByTheAnswersItHasSeen)
{
    Timing t;
    ASSERT_TRUE(read_pace("adaptive", t));
    t.pace_good_run = 4;
    const int full = t.silence_empty_poll_limit; // 1100 polls of 10 ms
    Pace p{t};
    EXPECT_EQ(p.empty_poll_limit(), full); // nothing seen yet
    for (int i = 0; i < 3; ++i) p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), full); // too few answers yet
    p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), 25);   // 20 x 4 ms is below the 250 ms floor
    p.answered(Pace::Answer::Late, microseconds(60000));
    EXPECT_EQ(p.empty_poll_limit(), 120);  // 20 x 60 ms: a late answer still counts as answered
    for (int i = 0; i < 200; ++i) p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), 25);   // the slow answer fades
    p.answered(Pace::Answer::Good, microseconds(2000000));
    EXPECT_EQ(p.empty_poll_limit(), full); // never beyond the full wait

    Pace standard{Timing{}};
    for (int i = 0; i < 20; ++i) standard.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(standard.empty_poll_limit(), full);
}

} // namespace

namespace {

TEST(Pace, EachLossDoublesTheWaitAndEachGoodAnswerTakesADoublingBack)
{
    Timing t;
    ASSERT_TRUE(read_pace("adaptive", t));
    t.pace_good_run = 4;
    Pace p{t};
    // Answers that are not in a row teach the bound as well: a line that
    // loses every third answer still gets one.
    for (int i = 0; i < 4; ++i) {
        p.answered(Pace::Answer::Good, microseconds(4000));
        p.answered(Pace::Answer::Failed);
        p.answered(Pace::Answer::Good, microseconds(4000));
    }
    EXPECT_EQ(p.empty_poll_limit(), 25);
    const int waits[] = {50, 100, 200, 400, 800, 1100, 1100};
    for (int expected : waits) {
        p.answered(Pace::Answer::Failed);
        EXPECT_EQ(p.empty_poll_limit(), expected);
    }
    // Seven losses: seven good answers bring the learned bound back.
    for (int i = 0; i < 6; ++i) p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), 50);
    p.answered(Pace::Answer::Good, microseconds(4000));
    EXPECT_EQ(p.empty_poll_limit(), 25);
}

TEST(Pace, TheSearchSlowsItsQueriesDownToTheLinePaceAndGoesOnFromTheGapAnswered)
{
    Timing t;
    ASSERT_TRUE(read_pace("adaptive", t));
    Pace p{t};
    struct Case {
        int k, n;
        microseconds gap;
    };
    for (const Case& c : {Case{0, 3, Pace::Frame_Time}, Case{1, 3, 2 * Pace::Frame_Time}, Case{2, 3, microseconds(10000)},
                          Case{0, 1, microseconds(10000)}, Case{5, 8, 32 * Pace::Frame_Time}, Case{7, 8, microseconds(10000)},
                          Case{6, 9, microseconds(8384)}})
        EXPECT_EQ(p.query_gap(c.k, c.n), c.gap) << c.k << " of " << c.n;
    p.found_with(microseconds(10000));
    EXPECT_EQ(p.gap(), microseconds(10000));
    EXPECT_EQ(p.query_gap(0, 3), microseconds(10000));
    p.found_with(microseconds(5));
    EXPECT_EQ(p.gap(), Pace::Frame_Time); // never below one frame time

    // The other paces keep their gap for every query.
    Pace standard{Timing{}};
    EXPECT_EQ(standard.query_gap(0, 3), microseconds(10000));
    ASSERT_TRUE(read_pace("500", t));
    Pace fixed{t};
    EXPECT_EQ(fixed.query_gap(2, 3), microseconds(500));
    fixed.found_with(microseconds(10000));
    EXPECT_EQ(fixed.gap(), microseconds(500));
}

} // namespace
