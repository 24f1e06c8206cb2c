#pragma once
#include <chrono>
#include <string>

#include "cantool/link/timing.h"

// The gap after each frame line of a command text.
//
// Standard:  line_pause (the 10 ms line pace), as the bootloader was built for.
// Fixed:     pace_gap, whatever the device answers.
// Adaptive:  starts at one CAN frame time at the bootloader's 1 Mbit/s and
//            learns from the answers. A command that got no good answer is
//            sent again with the gap doubled for each failed try (up to
//            line_pause). The pace itself doubles after a late answer, after
//            two commands in a row that failed at their first try, and
//            takes the gap a command needed when it took more than one
//            retry; pace_good_run commands in a row that went through at
//            their first try take a quarter off it again (down to the
//            start). A line that loses an answer now and then thus leaves
//            the pace where it is. Every block is still checked and every
//            image still read back, so a pace that is too fast costs time,
//            never a byte.
//
// Adaptive also learns how long the device takes to answer: once
// pace_good_run answers came, an answer that has not begun within
// answer_bound_factor times the slowest recent one (at least
// answer_bound_floor) is taken as lost, so a lost answer costs a fraction of
// a second instead of the full empty-poll wait. Each lost or spoiled answer
// doubles that bound for the next one (up to the full wait) and each good
// answer takes one doubling back: a device that is only slow this once (a
// flash erase) costs a retry or two, and a line that loses one answer in
// three never waits the full time for every answer.
//
// In the device search the in-boot query is sent up to boot_query_tries
// times at each bit rate: the adaptive pace doubles its gap with each try
// and sends the last one at line_pause, so a device that the line pace finds
// is always found; it then goes on from the gap that was answered.
class Pace {
public:
    enum class Answer { Good, Late, Failed };

    explicit Pace(const Timing& timing);

    // For the next command, or the next try of the one that failed.
    std::chrono::microseconds gap() const;
    // The 10 ms line pace pauses after each line; the others keep a schedule
    // (line k at start + k × gap), so that a late wake-up does not add up.
    bool standard() const { return mode_ == PaceMode::Standard; }
    // After every command's answer (or its absence); `took` is the time from
    // the command's last line to its complete answer.
    void answered(Answer answer, std::chrono::microseconds took = {});
    // Empty polls after which the next command's answer counts as missing.
    int empty_poll_limit() const;
    // The gap for in-boot query k (from 0) of n at one bit rate.
    std::chrono::microseconds query_gap(int k, int n) const;
    // The device answered a query sent with this gap.
    void found_with(std::chrono::microseconds gap);
    // "standard (10000 us per line)", "adaptive (now 262 us per line)", "fixed (500 us per line)".
    std::string describe() const;

    // One CAN frame with a 29-bit identifier and 8 data bytes, without stuffing
    // and with the 3 bits between frames: 131 bits at 1 Mbit/s.
    static constexpr std::chrono::microseconds Frame_Time{131};
    // The input must have been quiet this long before a command's last line
    // goes out: the frame on the bus and the one after it have been reported.
    static constexpr std::chrono::microseconds Quiet_Time = 2 * Frame_Time;

private:
    PaceMode mode_;
    std::chrono::microseconds gap_, floor_, ceiling_; // gap_: the pace's own, for a first try
    int good_run_ = 0;
    int retry_ = 0;               // failed tries of the command being sent
    int first_try_failures_ = 0;  // commands in a row that failed at their first try
    int good_run_needed_;
    // The answer bound: answers seen, the slowest recent answer (decaying),
    // doublings owed to recent losses, and the figures it is made from.
    int answers_seen_ = 0;
    int losses_ = 0;
    std::chrono::microseconds slowest_{0};
    std::chrono::microseconds poll_, bound_floor_;
    int bound_factor_;
    static constexpr int Max_Losses = 16; // far beyond any full wait
    int full_empty_limit_;
};

// Reads a --pace value: "standard" (also its former name, which stored
// settings may still hold; see common/pace_limit.h), "adaptive" or a gap in microseconds
// (0 to 1,000,000). False for anything else.
bool read_pace(const std::string& text, Timing& timing);
