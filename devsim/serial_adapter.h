#pragma once
#include "devsim/can_frame.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// The adapter between the serial line and the bus: it takes the tool's
// text, puts frames on the bus at its bit rate and turns frames heard on the
// bus into text for the tool. The converter and an SLCAN adapter are two.
class SerialAdapter {
public:
    // Called for every frame the adapter sends, with the bit rate it uses.
    using BusSink = std::function<void(const CanFrame&, std::uint32_t bit_rate)>;
    using Trace = std::function<void(const std::string&)>;

    virtual ~SerialAdapter() = default;

    // Tells about lines it could not take (for --trace).
    void set_trace(Trace trace) { trace_ = std::move(trace); }
    // Bytes from the serial line, in any split.
    virtual void receive(std::string_view bytes) = 0;
    // Text the adapter writes of its own accord or in answer to a line
    // (acknowledgements); taken once.
    virtual std::string take_info_text() = 0;
    // The text for a frame heard on the bus at bit_rate; nothing when the
    // adapter is not listening at that rate.
    virtual std::optional<std::string> report(const CanFrame& frame, std::uint32_t bit_rate) const = 0;

protected:
    Trace trace_;
};

} // namespace devsim
