#pragma once
#include <chrono>
#include <string>

#include "cantool/link/timing.h"

// The gap after each frame line of a command text.
//
// Described: line_pause (10 ms), as the bootloader was built for.
// Fixed:     pace_gap, whatever the device answers.
// Adaptive:  starts at one CAN frame time at the bootloader's 1 Mbit/s and
//            learns from the answers: a refused, missing or late answer
//            doubles the gap (up to line_pause); pace_good_run good answers
//            in a row take a quarter off it again (down to the start). Every
//            block is still checked and every image still read back, so a
//            pace that is too fast costs time, never a byte.
//
// Adaptive also learns how long the device takes to answer: after a run of
// good answers, an answer that has not begun within answer_bound_factor
// times the slowest recent one (at least answer_bound_floor) is taken as
// lost, so a lost answer costs a fraction of a second instead of the full
// empty-poll wait. Any failure brings the full wait back until the next run,
// so a device that is only slow this once (a flash erase) costs one retry.
class Pace {
public:
    enum class Answer { Good, Late, Failed };

    explicit Pace(const Timing& timing);

    std::chrono::microseconds gap() const { return gap_; }
    // The described pace pauses after each line; the others keep a schedule
    // (line k at start + k × gap), so that a late wake-up does not add up.
    bool described() const { return mode_ == PaceMode::Described; }
    // After every command's answer (or its absence); `took` is the time from
    // the command's last line to its complete answer.
    void answered(Answer answer, std::chrono::microseconds took = {});
    // Empty polls after which the next command's answer counts as missing.
    int empty_poll_limit() const;
    // "described (10000 us per line)", "adaptive (now 262 us per line)", "fixed (500 us per line)".
    std::string describe() const;

    // One CAN frame with a 29-bit identifier and 8 data bytes, without stuffing
    // and with the 3 bits between frames: 131 bits at 1 Mbit/s.
    static constexpr std::chrono::microseconds Frame_Time{131};

private:
    PaceMode mode_;
    std::chrono::microseconds gap_, floor_, ceiling_;
    int good_run_ = 0;
    int good_run_needed_;
    // The answer bound: answers in a row since the last failure, the slowest
    // recent answer (decaying), and the figures it is made from.
    int answered_in_row_ = 0;
    std::chrono::microseconds slowest_{0};
    std::chrono::microseconds poll_, bound_floor_;
    int bound_factor_;
    int full_empty_limit_;
};

// Reads a --pace value: "described", "adaptive" or a gap in microseconds
// (0 to 1,000,000). False for anything else.
bool read_pace(const std::string& text, Timing& timing);
