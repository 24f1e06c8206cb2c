#pragma once
#include "devsim/can_frame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// The adapter between the serial line and the bus: it takes the tool's
// text, puts frames on the bus at its bit rate and turns frames heard on the
// bus into text for the tool. The converter and an SLCAN adapter are two;
// this part, the lines in and the text out, they share.
class SerialAdapter {
public:
    // Called for every frame the adapter sends, with the bit rate it uses.
    using BusSink = std::function<void(const CanFrame&, std::uint32_t bit_rate)>;
    using Trace = std::function<void(const std::string&)>;

    virtual ~SerialAdapter() = default;

    // Tells about lines it could not take (for --trace).
    void set_trace(Trace trace) { trace_ = std::move(trace); }
    // Bytes from the serial line, in any split. CR, LF or both end a line
    // (a port left in cooked mode may turn one into the other); empty lines
    // mean nothing; a line longer than the adapter's longest is dropped whole.
    void receive(std::string_view bytes);
    // Text the adapter writes of its own accord or in answer to a line
    // (acknowledgements); taken once.
    std::string take_info_text();
    // The text for a frame heard on the bus at bit_rate; nothing when the
    // adapter is not listening at that rate.
    std::optional<std::string> report(const CanFrame& frame, std::uint32_t bit_rate) const;

protected:
    explicit SerialAdapter(std::size_t longest_line) : longest_line_(longest_line) {}

    // One whole line, without its end.
    virtual void take_line(std::string_view line) = 0;
    // A line past the longest was dropped; `what` says so in words.
    virtual void drop_overlong(const std::string& what) = 0;
    virtual bool listening_at(std::uint32_t bit_rate) const = 0;
    virtual std::string report_text(const CanFrame& frame) const = 0;

    Trace trace_;
    std::string out_; // what take_info_text() gives next

private:
    std::size_t longest_line_;
    std::string line_;
    bool overlong_ = false;
};

} // namespace devsim
