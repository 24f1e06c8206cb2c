#pragma once
#include <functional>
#include <map>

#include "cantool/link/link_clock.h"

// A link clock that moves only when told: a sleep moves it at once by the
// time slept. Actions set with at() run the moment the clock passes their
// time (a stop request in the middle of a pause, say). One thread only.
class ManualClock final : public LinkClock {
public:
    // Where the clock starts; elapsed() counts from here.
    static constexpr time_point origin() { return time_point{} + std::chrono::seconds(1); }

    time_point now() const override { return now_; }
    void sleep_for(duration d) override
    {
        ++sleeps_;
        advance(d);
    }

    void advance(duration d) { advance_to(now_ + d); }
    // Never backwards.
    void advance_to(time_point t);
    void at(duration since_origin, std::function<void()> action);

    duration elapsed() const { return now_ - origin(); }
    long sleeps() const { return sleeps_; }

private:
    time_point now_ = origin();
    long sleeps_ = 0;
    std::multimap<time_point, std::function<void()>> actions_;
};
