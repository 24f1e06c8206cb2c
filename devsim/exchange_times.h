#pragma once
#include "devsim/counters.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace devsim {

// Where the time of each command exchange goes, seen from the converter:
// the tool sending the command's frame lines, the way to its answer
// (bus, device, programming, back to the host), and the tool's own time
// from that answer to its next command. A command whose header (address and
// code) repeats the previous one is counted as repeated: a retry.
class ExchangeTimes {
public:
    using Time = std::chrono::steady_clock::time_point;

    explicit ExchangeTimes(Counters& counters) : counters_(counters) {}

    // A frame line the converter took for the bus, from the tool's side:
    // line_start is when its first character arrived, line_end its last.
    void frame_line(std::uint32_t id, const std::string& text, Time line_start, Time line_end);
    // The last frame of the answer reached the host's side at `at`.
    void answered(Time at);

private:
    void open(const std::string& header_start, Time at);

    Counters& counters_;
    bool open_ = false;
    std::string header_, previous_header_;
    std::optional<std::uint8_t> code_;
    Time opened_at_{}, closed_at_{};
    std::optional<Time> answered_at_;
    ExchangeStats* last_ = nullptr; // the closed exchange awaiting its answer or the next command
};

} // namespace devsim
