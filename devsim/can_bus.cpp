#include "devsim/can_bus.h"

#include "devsim/frame_bits.h"

namespace devsim {

std::uint64_t arbitration_key(std::uint32_t id)
{
    // 11 identifier bits, then SRR (or RTR) and IDE, then the 18 bits of a
    // 29-bit identifier and its RTR; an 11-bit frame's dominant RTR and IDE
    // win against a 29-bit frame of the same first bits.
    if (!is_extended(id)) return static_cast<std::uint64_t>(id & 0x7FF) << 21;
    const std::uint32_t ext = id & 0x1FFFFFFF;
    return (static_cast<std::uint64_t>(ext >> 18) << 21) | (0b11u << 19) | (static_cast<std::uint64_t>(ext & 0x3FFFF) << 1);
}

CanBus::CanBus(Timeline& timeline, Delivery deliver) : timeline_(timeline), deliver_(std::move(deliver)) {}

void CanBus::send(const BusFrame& frame, Timeline::Time now)
{
    queue(frame.from).push_back(frame);
    start(now);
}

std::size_t CanBus::pending(Sender from) const
{
    const auto& q = from == Sender::converter ? converter_ : nodes_;
    return q.size() + (on_bus_ && on_bus_from_ == from ? 1 : 0);
}

void CanBus::start(Timeline::Time now)
{
    if (on_bus_ || (converter_.empty() && nodes_.empty())) return;
    Sender winner = Sender::converter;
    if (converter_.empty()
        || (!nodes_.empty() && arbitration_key(nodes_.front().frame.id) < arbitration_key(converter_.front().frame.id)))
        winner = Sender::nodes;
    BusFrame frame = queue(winner).front();
    queue(winner).pop_front();
    on_bus_ = true;
    on_bus_from_ = winner;
    const auto length = frame_time(frame.frame, frame.bit_rate);
    if (frames_ == 0) first_start_ = now;
    ++frames_;
    busy_ += length;
    last_end_ = now + length;
    timeline_.at(last_end_, [this, frame] {
        on_bus_ = false;
        deliver_(frame);
        start(timeline_.current());
    });
}

} // namespace devsim
