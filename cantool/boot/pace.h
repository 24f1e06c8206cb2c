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
class Pace {
public:
    enum class Answer { Good, Late, Failed };

    explicit Pace(const Timing& timing);

    std::chrono::microseconds gap() const { return gap_; }
    // The described pace pauses after each line; the others keep a schedule
    // (line k at start + k × gap), so that a late wake-up does not add up.
    bool described() const { return mode_ == PaceMode::Described; }
    // After every command's answer (or its absence).
    void answered(Answer answer);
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
};

// Reads a --pace value: "described", "adaptive" or a gap in microseconds
// (0 to 1,000,000). False for anything else.
bool read_pace(const std::string& text, Timing& timing);
