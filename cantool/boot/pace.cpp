/*
 * Chooses the gap between frame lines and adapts it to the device's answers, and parses the text
 * that selects the mode. Only the adaptive mode ever changes its gap after construction.
 */
#include "cantool/boot/pace.h"

#include <algorithm>
#include <charconv>

using std::chrono::microseconds;

Pace::Pace(const Timing& t)
    : mode_(t.pace_mode), good_run_needed_(std::max(1, t.pace_good_run))
{
    const auto described = std::chrono::duration_cast<microseconds>(t.line_pause);
    switch (mode_) {
    case PaceMode::Described: gap_ = floor_ = ceiling_ = described; break;
    case PaceMode::Fixed: gap_ = floor_ = ceiling_ = t.pace_gap; break;
    case PaceMode::Adaptive:
        floor_ = gap_ = Frame_Time;
        // A line pause shorter than one frame time, even 0, must not put the ceiling below the
        // floor.
        ceiling_ = std::max(described, Frame_Time);
        break;
    }
}

void Pace::answered(Answer answer)
{
    if (mode_ != PaceMode::Adaptive) return;
    if (answer != Answer::Good) {
        good_run_ = 0;
        // From 131 us the gap goes to 262, 524 and so on; with a 10 ms line pause the seventh
        // failure in a row reaches the ceiling.
        gap_ = std::min(ceiling_, gap_ * 2);
        return;
    }
    if (++good_run_ < good_run_needed_) return;
    good_run_ = 0;
    // 262 us shrinks to 197, then 148, then stops at the floor of 131.
    gap_ = std::max(floor_, gap_ - gap_ / 4);
}

std::string Pace::describe() const
{
    const std::string us = std::to_string(gap_.count()) + " us per line";
    switch (mode_) {
    case PaceMode::Described: return "described (" + us + ")";
    case PaceMode::Fixed: return "fixed (" + us + ")";
    case PaceMode::Adaptive: return "adaptive (now " + us + ")";
    }
    return us;
}

bool read_pace(const std::string& text, Timing& t)
{
    if (text == "described") {
        t.pace_mode = PaceMode::Described;
        return true;
    }
    if (text == "adaptive") {
        t.pace_mode = PaceMode::Adaptive;
        return true;
    }
    long value = 0;
    // The end check refuses trailing text such as "500us".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // A second between two frames is already far slower than any device needs.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 1000000)
        return false;
    t.pace_mode = PaceMode::Fixed;
    t.pace_gap = microseconds(value);
    return true;
}
