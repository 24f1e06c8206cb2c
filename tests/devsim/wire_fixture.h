#pragma once
// The simulator with the wire model, its clock run by the test from one
// event to the next: nothing waits, and every time is the model's own.
#include "devsim/frame_bits.h"
#include "devsim/sim_fixture.h"

#include <algorithm>

namespace devsim_test {

using devsim::CanFrame;

inline devsim::SimulatorOptions wire_on(devsim::WireOptions wire = {})
{
    devsim::SimulatorOptions o;
    o.wire = wire;
    o.wire.enabled = true;
    return o;
}

class WireFixture : public SimFixture {
public:
    explicit WireFixture(devsim::SimulatorOptions options = wire_on()) : SimFixture(options) {}

    // Runs the model until nothing is left to happen; returns what the host got.
    std::string run_until_quiet()
    {
        std::string out;
        while (const auto due = sim.next_due()) out += sim.take_output(now = std::max(now, *due));
        return out;
    }

    // Runs the model until `count` reports can be read (now is then the
    // moment the last one could); fewer when the model goes quiet first.
    std::vector<Report> run_until_reports(std::size_t count)
    {
        std::string out;
        while (reports(out).size() < count) {
            const auto due = sim.next_due();
            if (!due) break;
            out += sim.take_output(now = std::max(now, *due));
        }
        return reports(out);
    }

    void enter_boot_wired()
    {
        enter_boot();
        run_until_quiet();
    }
};

// The frames carried by "SEND_PACKET=" lines, in order.
inline std::vector<CanFrame> frames_of(const std::string& lines)
{
    std::vector<CanFrame> frames;
    const std::string key = "SEND_PACKET=";
    for (auto at = lines.find(key); at != std::string::npos; at = lines.find(key, at + 1)) {
        CanFrame f;
        devsim::parse_hex_upper(lines.substr(at + key.size(), 8), f.id);
        devsim::parse_data_digits(lines.substr(at + key.size() + 8, 16), f.data);
        frames.push_back(f);
    }
    return frames;
}

inline std::vector<CanFrame> answer_frames(const std::vector<std::string>& texts)
{
    std::vector<CanFrame> frames;
    for (const auto& t : texts) frames.push_back(devsim::answer_frame(t));
    return frames;
}

// One exchange by a host that writes all its lines at once, worked out by
// hand from the model's rules rather than by its events: 40-character lines
// one after the other on the serial line; each frame on the bus once its
// line's CR is in (the LF follows) and the bus is free; the device takes the
// last frame (it keeps up with the bus at these rates), programs, answers;
// each 30-character report goes out on the serial line once its frame has
// ended; then the USB latency.
inline std::chrono::nanoseconds ideal_exchange(const std::vector<CanFrame>& out, const std::vector<CanFrame>& answer,
                                               bool programmed, const devsim::WireOptions& w)
{
    using devsim::bit_time;
    using devsim::frame_time;
    const auto line = bit_time(39 * devsim::kSerialBitsPerChar, w.serial_bit_rate)
                      + bit_time(devsim::kSerialBitsPerChar, w.serial_bit_rate);
    const auto to_cr = bit_time(39 * devsim::kSerialBitsPerChar, w.serial_bit_rate);
    std::chrono::nanoseconds bus{0};
    for (std::size_t k = 0; k < out.size(); ++k)
        bus = std::max<std::chrono::nanoseconds>(line * static_cast<long>(k) + to_cr, bus) + frame_time(out[k], 1000000);
    auto answer_end = bus + w.frame_time + (programmed ? w.flash_time : std::chrono::microseconds(0));
    std::chrono::nanoseconds host_side{0};
    for (const auto& a : answer) {
        answer_end += frame_time(a, 1000000);
        host_side = std::max(answer_end, host_side) + bit_time(30 * devsim::kSerialBitsPerChar, w.serial_bit_rate);
    }
    return host_side + w.usb_latency;
}

inline std::chrono::nanoseconds bus_time_of(const std::vector<CanFrame>& frames)
{
    std::chrono::nanoseconds t{0};
    for (const auto& f : frames) t += devsim::frame_time(f, 1000000);
    return t;
}

} // namespace devsim_test
