/*
 * Splits the time around each command into send, answer, host and unanswered shares in the shared
 * counters. The first data frame opens an exchange, the following one supplies the code, the
 * length frame closes it and answered() stamps it; the next opening settles the time left over.
 */
#include "devsim/exchange_times.h"

#include "devsim/can_frame.h"

namespace devsim {

void ExchangeTimes::frame_line(std::uint32_t id, const std::string& text, Time line_start, Time line_end)
{
    if (id == kFirstDataFrameId) {
        open(text, line_start);
        return;
    }
    if (!open_) return;
    if (id == kFirstDataFrameId + 8 && !code_) {
        std::uint32_t code = 0;
        if (parse_hex_upper(text.substr(0, 2), code)) code_ = static_cast<std::uint8_t>(code);
        header_ += text.substr(0, 2);
        return;
    }
    if (id != kLengthFrameId) return;
    open_ = false;
    if (!code_) return;
    ExchangeStats& stats = counters_.exchanges[*code_];
    ++stats.count;
    if (header_ == previous_header_) ++stats.repeated;
    previous_header_ = header_;
    stats.send += line_end - opened_at_;
    closed_at_ = line_end;
    answered_at_.reset();
    // Map nodes do not move when other codes are added, so this pointer stays good until open()
    // clears it.
    last_ = &stats;
}

void ExchangeTimes::open(const std::string& header_start, Time at)
{
    // The time since the last exchange closed belongs to that exchange:
    // its host time when it was answered, else the tool waited in vain.
    if (last_) {
        // An exchange closed at 10 ms, answered at 14 and followed by a new one at 15 gets 4 ms
        // answer and 1 ms host time.
        if (answered_at_)
            last_->host += at > *answered_at_ ? at - *answered_at_ : Time::duration(0);
        else
            last_->unanswered += at - closed_at_;
        last_ = nullptr;
    }
    open_ = true;
    header_ = header_start;
    code_.reset();
    opened_at_ = at;
}

void ExchangeTimes::answered(Time at)
{
    if (!last_ || answered_at_) return;
    answered_at_ = at;
    last_->answer += at - closed_at_;
}

} // namespace devsim
