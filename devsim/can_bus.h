#pragma once
#include "devsim/can_frame.h"
#include "devsim/timeline.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace devsim {

// Who puts a frame on the bus: the converter (for the tool), or the nodes
// behind it (the device and the other traffic it may hear).
enum class Sender { converter, nodes };

struct BusFrame {
    CanFrame frame;
    std::uint32_t bit_rate = 0;
    Sender from = Sender::converter;
    bool ends_answer = false; // the last frame of a bootloader answer
};

// The wire time of the bus: one frame at a time, each for its exact bit
// count at its bit rate. When the bus falls free the lowest identifier
// waiting wins the arbitration, as on a real bus.
class CanBus {
public:
    using Delivery = std::function<void(const BusFrame&)>; // at the frame's end, on the timeline

    CanBus(Timeline& timeline, Delivery deliver);

    // The frame waits from now for the bus (now is the timeline's present).
    void send(const BusFrame& frame, Timeline::Time now);

    // Frames of this sender not yet through, the one on the bus included.
    std::size_t pending(Sender from) const;
    bool idle() const { return !on_bus_ && converter_.empty() && nodes_.empty(); }

    std::uint64_t frames() const { return frames_; }
    std::chrono::nanoseconds busy() const { return busy_; }
    // From the first frame's start to the last frame's end.
    std::chrono::nanoseconds span() const { return frames_ ? last_end_ - first_start_ : std::chrono::nanoseconds(0); }

private:
    void start(Timeline::Time now);
    std::deque<BusFrame>& queue(Sender from) { return from == Sender::converter ? converter_ : nodes_; }

    Timeline& timeline_;
    Delivery deliver_;
    std::deque<BusFrame> converter_, nodes_;
    bool on_bus_ = false;
    Sender on_bus_from_ = Sender::converter;
    std::uint64_t frames_ = 0;
    std::chrono::nanoseconds busy_{0};
    Timeline::Time first_start_{}, last_end_{};
};

// What decides the arbitration: the identifier bits as sent, SRR and IDE
// between the two parts of a 29-bit identifier; lower wins.
std::uint64_t arbitration_key(std::uint32_t id);

} // namespace devsim
