#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace devsim {

// Events of the wire model in the order of their time; events of the same
// time run in the order they were planned. Time is handed in by the caller,
// so tests drive it without waiting.
class Timeline {
public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;

    void at(Time when, std::function<void()> event) { events_.emplace(Key{when, seq_++}, std::move(event)); }

    // Runs every event due by now, also those the running ones plan for by now.
    void run_until(Time now)
    {
        while (!events_.empty() && events_.begin()->first.first <= now) {
            auto node = events_.extract(events_.begin());
            current_ = node.key().first;
            node.mapped()();
        }
    }

    std::optional<Time> next() const
    {
        if (events_.empty()) return std::nullopt;
        return events_.begin()->first.first;
    }

    bool empty() const { return events_.empty(); }
    // The time of the event running now (or of the last one run).
    Time current() const { return current_; }

private:
    using Key = std::pair<Time, std::uint64_t>;
    std::map<Key, std::function<void()>> events_;
    std::uint64_t seq_ = 0;
    Time current_{};
};

} // namespace devsim
