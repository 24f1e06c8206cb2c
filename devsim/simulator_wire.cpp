// The simulator with the wire model: each step of the way between the tool
// and the device takes its time on the timeline, in this order:
//   serial line (characters at the port's bit rate) -> the converter takes
//   the line -> its transmit queue -> the bus (exact frame time) -> the
//   device's FIFO -> its time per frame -> the command, with its programming
//   time -> the answer on the same bus -> the converter's report on the
//   serial line -> the USB latency -> readable by the tool.
#include "devsim/frame_bits.h"
#include "devsim/simulator.h"

#include <algorithm>

namespace devsim {

namespace {
std::chrono::nanoseconds serial_time(std::size_t chars, std::uint32_t bit_rate)
{
    return bit_time(static_cast<std::uint64_t>(chars) * kSerialBitsPerChar, bit_rate);
}
} // namespace

void Simulator::wire_receive(std::string_view bytes, Time now)
{
    if (!wire_started_) wire_epoch_ = now;
    wire_started_ = true;
    timeline_.run_until(now);
    // Line by line: the converter acts on a line once its last character is in.
    std::size_t from = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n' && i + 1 < bytes.size()) continue;
        std::string chunk(bytes.substr(from, i + 1 - from));
        from = i + 1;
        const Time start = std::max(now, serial_in_free_);
        serial_in_free_ = start + serial_time(chunk.size(), options_.wire.serial_bit_rate);
        timeline_.at(serial_in_free_, [this, chunk = std::move(chunk), start] { wire_serial_chunk(chunk, start); });
    }
}

void Simulator::wire_serial_chunk(const std::string& chunk, Time started)
{
    if (!in_line_) line_started_ = started;
    in_line_ = chunk.back() != '\r' && chunk.back() != '\n';
    adapter_->receive(chunk);
    const std::string info = adapter_->take_info_text();
    if (!info.empty()) wire_to_host(info, timeline_.current());
}

void Simulator::wire_to_bus(const CanFrame& frame, std::uint32_t bit_rate)
{
    const Time now = timeline_.current();
    exchanges_.frame_line(frame.id, unpack_text(frame.data), line_started_, now);
    if (bus_.pending(Sender::converter) >= options_.wire.tx_queue) {
        ++counters_.tx_queue_drops;
        trace("converter: transmit queue full, frame " + hex_upper(frame.id, 8) + " dropped");
        return;
    }
    bus_.send({frame, bit_rate, Sender::converter}, now);
}

void Simulator::wire_delivered(const BusFrame& frame)
{
    const Time now = timeline_.current();
    counters_.bus_frames = bus_.frames();
    counters_.bus_time = bus_.busy();
    counters_.bus_span = bus_.span();
    if (frame.from == Sender::nodes) {
        // The bootloader's answers and other traffic, heard by the converter
        // when it is at their bit rate as the frame ends.
        if (const auto report = adapter_->report(frame.frame, frame.bit_rate)) {
            ++counters_.reports;
            const Time due = wire_to_host(*report, now, frame.ends_answer);
            if (frame.ends_answer) exchanges_.answered(due);
        }
        return;
    }
    if (!device_ || close_requested_) return;
    const std::uint32_t listening = device_->in_boot() ? kBootBitRate : device_->application_bit_rate();
    if (frame.bit_rate != listening) {
        // Its controller cannot read the frame; only the count of boot
        // requests at the wrong rate notices it.
        now_ = now;
        on_bus(frame.frame, frame.bit_rate);
        return;
    }
    if (rx_fifo_.size() >= options_.wire.rx_fifo) {
        ++counters_.rx_fifo_drops;
        trace("device: receive FIFO full, frame " + hex_upper(frame.frame.id, 8) + " lost");
        return;
    }
    rx_fifo_.push_back(frame);
    if (!device_busy_) wire_device_next(now);
}

void Simulator::wire_device_next(Time now)
{
    device_busy_ = !rx_fifo_.empty();
    if (!device_busy_) return;
    // A frame keeps its place in the FIFO until the device has taken it;
    // while a block is programmed nothing is taken.
    timeline_.at(std::max(now, device_free_at_) + options_.wire.frame_time, [this] { wire_device_done(); });
}

void Simulator::wire_device_done()
{
    const BusFrame frame = rx_fifo_.front();
    rx_fifo_.pop_front();
    now_ = timeline_.current();
    on_bus(frame.frame, frame.bit_rate);
    wire_device_next(now_);
}

void Simulator::wire_answer(std::vector<BusFrame> frames, Time ready)
{
    if (frames.empty()) return;
    timeline_.at(ready, [this, frames = std::move(frames)] {
        for (const auto& frame : frames) bus_.send(frame, timeline_.current());
    });
}

Simulator::Time Simulator::wire_to_host(const std::string& text, Time ready, bool ends_answer)
{
    const Time start = std::max(ready, serial_out_free_);
    serial_out_free_ = start + serial_time(text.size(), options_.wire.serial_bit_rate);
    const Time due = serial_out_free_ + options_.wire.usb_latency;
    queue_.push_back({due, text, {}, ends_answer});
    return due;
}

} // namespace devsim
