/*
 * Works out the gap between the frames of a command and the number of empty polls after which its
 * answer counts as missing. answered() is the feedback: it updates the gap, the retry count, the
 * losses and the slowest answer time, which gap() and empty_poll_limit() then read. The device
 * search uses query_gap() for each try and found_with() to keep the gap that worked. Only the
 * adaptive mode changes this state after construction, and nothing here locks it.
 */
#include "cantool/boot/worker/pace.h"

#include "common/pace_limit.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

using std::chrono::microseconds;

Pace::Pace(const Timing& t)
    : mode_(t.pace_mode), good_run_needed_(std::max(1, t.pace_good_run)),
      poll_(std::max(microseconds(1), std::chrono::duration_cast<microseconds>(t.poll_pause))),
      bound_floor_(std::chrono::duration_cast<microseconds>(t.answer_bound_floor)),
      bound_factor_(std::max(1, t.answer_bound_factor)), full_empty_limit_(t.silence_empty_poll_limit)
{
    const auto line_pace = std::chrono::duration_cast<microseconds>(t.line_pause);
    switch (mode_) {
    case PaceMode::Standard: gap_ = floor_ = ceiling_ = line_pace; break;
    case PaceMode::Fixed: gap_ = floor_ = ceiling_ = t.pace_gap; break;
    case PaceMode::Adaptive:
        floor_ = gap_ = Frame_Time;
        // A line pause below one frame time must not put the ceiling under the floor: std::clamp
        // in found_with() needs them in order.
        ceiling_ = std::max(line_pace, Frame_Time);
        break;
    }
}

microseconds Pace::gap() const
{
    if (retry_ == 0) return gap_;
    // The shift stops at 16, so a long run of failures cannot overflow the product before the
    // ceiling cuts it.
    return std::min(ceiling_, gap_ * (std::int64_t{1} << std::min(retry_, 16)));
}

void Pace::answered(Answer answer, microseconds took)
{
    if (mode_ != PaceMode::Adaptive) return;
    if (answer == Answer::Failed) {
        losses_ = std::min(losses_ + 1, Max_Losses);
        good_run_ = 0;
        // Failed retries do not count here. On the second such command gap_ goes from 131 to 262,
        // and with retry_ then at 1 the next try uses 524.
        if (retry_ == 0 && ++first_try_failures_ >= 2) {
            first_try_failures_ = 0;
            gap_ = std::min(ceiling_, gap_ * 2);
        }
        ++retry_;
        return;
    }
    ++answers_seen_;
    if (losses_ > 0) --losses_;
    slowest_ = std::max(took, slowest_ - slowest_ / 16);
    const bool first_try = retry_ == 0;
    // Must come before retry_ is cleared, because gap() reads it: 131 after two failed tries
    // becomes 524.
    if (retry_ >= 2) gap_ = gap(); // one slower try was not enough: the pace was too fast
    if (first_try) first_try_failures_ = 0;
    retry_ = 0;
    if (answer == Answer::Late) {
        good_run_ = 0;
        gap_ = std::min(ceiling_, gap_ * 2);
        return;
    }
    if (!first_try || ++good_run_ < good_run_needed_) return;
    good_run_ = 0;
    gap_ = std::max(floor_, gap_ - gap_ / 4);
}

int Pace::empty_poll_limit() const
{
    if (mode_ != PaceMode::Adaptive || answers_seen_ < good_run_needed_) return full_empty_limit_;
    const microseconds bound = std::max(bound_floor_, slowest_ * bound_factor_) * (std::int64_t{1} << losses_);
    // Rounds up to whole polls: a bound of 2500 us with 1000 us polls gives 3.
    const auto polls = (bound + poll_ - microseconds(1)) / poll_;
    return static_cast<int>(std::clamp<std::int64_t>(polls, 1, full_empty_limit_));
}

microseconds Pace::query_gap(int k, int n) const
{
    if (mode_ != PaceMode::Adaptive) return gap_;
    if (k + 1 >= n) return ceiling_;
    return std::min(ceiling_, gap_ * (std::int64_t{1} << std::clamp(k, 0, 16)));
}

void Pace::found_with(microseconds gap)
{
    if (mode_ != PaceMode::Adaptive) return;
    gap_ = std::clamp(gap, floor_, ceiling_);
    good_run_ = 0;
    retry_ = 0;
    first_try_failures_ = 0;
}

std::string Pace::describe() const
{
    const std::string us = std::to_string(gap().count()) + " us per line";
    switch (mode_) {
    case PaceMode::Standard: return "standard (" + us + ")";
    case PaceMode::Fixed: return "fixed (" + us + ")";
    case PaceMode::Adaptive: return "adaptive (now " + us + ")";
    }
    return us;
}

bool read_pace(const std::string& text, Timing& t)
{
    if (is_standard_pace_word(text)) {
        t.pace_mode = PaceMode::Standard;
        return true;
    }
    if (text == "adaptive") {
        t.pace_mode = PaceMode::Adaptive;
        return true;
    }
    long value = 0;
    // The end check below turns down trailing text such as "500us"; t stays unchanged on failure.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // A second between two frames is already far slower than any device needs.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 || value > Max_Pace_Microseconds)
        return false;
    t.pace_mode = PaceMode::Fixed;
    t.pace_gap = microseconds(value);
    return true;
}
