/*
 * Connects a serial adapter, an optional device and background traffic, all driven by times the
 * caller passes in. Without the wire model, receive() feeds the adapter, whose frames come back
 * through on_converter_frame() to on_bus() and the device; answers wait in queue_ until
 * take_output() finds them due. With it, received bytes and frames take the wire_ functions and
 * events run from timeline_. next_due() tells the caller when to call take_output() again.
 */
#include "devsim/simulator.h"

#include <cstdio>

namespace devsim {

// The callbacks capture this and adapter_ points at a member, so the object must stay at one
// address for its whole life.
Simulator::Simulator(const SimulatorOptions& options)
    : options_(options),
      converter_(counters_, [this](const CanFrame& frame, std::uint32_t rate) { on_converter_frame(frame, rate); }),
      slcan_(counters_, [this](const CanFrame& frame, std::uint32_t rate) { on_converter_frame(frame, rate); },
             options.slcan_options),
      adapter_(options.slcan ? static_cast<SerialAdapter*>(&slcan_) : &converter_),
      bus_(timeline_, [this](const BusFrame& frame) { wire_delivered(frame); })
{
    // Most significant byte first: 0x11223344 is stored as 11 22 33 44. The six MAC bytes follow
    // directly in the same order, taken from the low 48 bits of the value.
    for (int i = 0; i < 4; ++i)
        memory_.write(kProtectionAddress + static_cast<std::uint32_t>(i),
                      static_cast<std::uint8_t>(options.protection >> (24 - 8 * i)));
    if (options.mac)
        for (int i = 0; i < 6; ++i)
            memory_.write(kProtectionAddress + 4 + static_cast<std::uint32_t>(i),
                          static_cast<std::uint8_t>(*options.mac >> (40 - 8 * i)));
    if (options.trace) adapter_->set_trace([this](const std::string& line) { trace(line); });
    if (options.device_present)
        device_ = std::make_unique<Device>(memory_, counters_, options.device_bit_rate, options.device_faults);
}

void Simulator::start_traffic(Clock::time_point epoch)
{
    if (!options_.n2k_traffic) return;
    traffic_.emplace(*options_.n2k_traffic);
    traffic_epoch_ = epoch;
}

// Traffic times are offsets from traffic_epoch_. With the wire model each frame is scheduled at
// its own time, even if this call comes later; without it, the report text is gathered at once for
// the next take_output().
void Simulator::feed_traffic(Time now)
{
    if (!traffic_ || now < traffic_epoch_) return;
    const std::uint32_t rate = options_.device_bit_rate;
    for (const TrafficFrame& f : traffic_->take_until(now - traffic_epoch_)) {
        if (options_.wire.enabled) {
            const Time at = traffic_epoch_ + f.at;
            timeline_.at(at, [this, frame = f.frame, rate, at] { bus_.send({frame, rate, Sender::nodes}, at); });
        } else if (const auto report = adapter_->report(f.frame, rate)) {
            traffic_text_ += *report;
            ++counters_.reports;
        }
    }
}

void Simulator::receive(std::string_view bytes, Clock::time_point now)
{
    feed_traffic(now);
    if (options_.wire.enabled) {
        wire_receive(bytes, now);
        return;
    }
    // on_converter_frame() and on_bus() run inside the call below and read now_, so it must be set
    // first.
    now_ = now;
    adapter_->receive(bytes);
}

void Simulator::on_converter_frame(const CanFrame& frame, std::uint32_t bit_rate)
{
    if (options_.wire.enabled) {
        wire_to_bus(frame, bit_rate);
        return;
    }
    exchanges_.frame_line(frame.id, unpack_text(frame.data), now_, now_);
    on_bus(frame, bit_rate);
}

void Simulator::on_bus(const CanFrame& frame, std::uint32_t bit_rate)
{
    if (!device_ || close_requested_) return;
    // Noted before the device sees the frame, because on_frame() may itself start the bootloader;
    // the comparison afterwards detects that change.
    const bool was_in_boot = device_->in_boot();
    if (was_in_boot && now_ < boot_ready_at_) {
        ++counters_.frames_while_starting;
        return;
    }
    if (was_in_boot && bit_rate == kBootBitRate && options_.strict_pacing.count() > 0) {
        // A missed frame leaves last_taken_ alone, so the gap is measured from the last frame
        // taken. With a pacing of 100 us, frames at 0, 60 and 120 us give taken, missed, taken.
        if (last_taken_ && now_ - *last_taken_ < options_.strict_pacing) {
            ++counters_.frames_too_close;
            trace("device: frame " + hex_upper(frame.id, 8) + " too soon after the one before, missed");
            return;
        }
        last_taken_ = now_;
    }
    // on_frame() reports a missed boot request only through this counter, so its value before and
    // after is compared.
    const std::uint64_t missed = counters_.boot_requests_missed;
    auto outcome = device_->on_frame(frame, bit_rate);
    if (!was_in_boot && device_->in_boot()) {
        boot_ready_at_ = now_ + options_.boot_start;
        trace("device: boot request at " + std::to_string(bit_rate) + " bit/s, bootloader started");
    }
    if (counters_.boot_requests_missed != missed)
        trace("device: boot request at " + std::to_string(bit_rate) + " bit/s missed, the application runs at "
              + std::to_string(device_->application_bit_rate()) + " bit/s");
    if (!outcome) return;
    ++commands_;
    // Must come before queue_answer(), which is given the answer by move.
    trace_outcome(*outcome);
    if (outcome->programmed && options_.wire.enabled) device_free_at_ = now_ + options_.wire.flash_time;
    if (outcome->answered()) queue_answer(std::move(outcome->answer), outcome->code, outcome->programmed);
    const auto& limit = options_.answer_faults.close_after;
    // Set after the answer is queued, so the last command is still answered; from then on on_bus()
    // ignores every frame.
    if (limit && commands_ >= *limit) close_requested_ = true;
}

void Simulator::trace(const std::string& line) const
{
    if (!options_.trace) return;
    if (!options_.wire.enabled) {
        options_.trace(line);
        return;
    }
    // On the wire every line tells the model's time since the tool's first byte.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeline_.current() - wire_epoch_).count();
    // 1234567 us is printed as "1.234567 s ".
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld.%06lld s ", static_cast<long long>(us / 1000000),
                  static_cast<long long>(us % 1000000));
    options_.trace(stamp + line);
}

void Simulator::trace_outcome(const CommandOutcome& outcome) const
{
    if (!options_.trace) return;
    std::string answer;
    for (const auto& frame : outcome.answer) answer += (answer.empty() ? "" : " ") + unpack_text(frame.data);
    if (answer.empty()) answer = outcome.go_to_app ? "back to the application" : "no answer";
    trace("bootloader: " + outcome.note + " -> " + answer);
}

std::string Simulator::take_output(Clock::time_point now)
{
    // Traffic is scheduled before the timeline runs, so that frames due by now are played in this
    // same call.
    feed_traffic(now);
    timeline_.run_until(now);
    // With the wire model the converter's own text travels as its reports do.
    std::string out = options_.wire.enabled ? std::string() : adapter_->take_info_text();
    out += traffic_text_;
    traffic_text_.clear();
    // Answers queue in the order they fall due.
    while (!queue_.empty() && queue_.front().due <= now) {
        // Taken off the queue before the adapter is asked, so an answer the adapter does not hear
        // is lost rather than tried again.
        Pending item = std::move(queue_.front());
        queue_.pop_front();
        if (!item.frame) {
            out += item.text;
            // Lateness is counted once per answer, on the item that ends it: the time between its
            // due moment and this call.
            if (item.ends_answer) counters_.answers_late += now - item.due;
            continue;
        }
        // The bootloader answers at 1 Mbit/s; the converter hears it only
        // when it is set to that rate at the moment the frame is on the bus.
        if (auto report = adapter_->report(*item.frame, kBootBitRate)) {
            out += *report;
            ++counters_.reports;
            if (item.ends_answer) {
                exchanges_.answered(item.due);
                counters_.answers_late += now - item.due;
            }
        }
    }
    return out;
}

// The earliest of the next timeline event, the front of queue_ and the next traffic frame, or
// nothing when there is none. The result may already lie in the past; Loop::run() clamps the wait
// to zero then.
std::optional<Simulator::Clock::time_point> Simulator::next_due() const
{
    std::optional<Time> due = timeline_.next();
    if (!queue_.empty() && (!due || queue_.front().due < *due)) due = queue_.front().due;
    if (traffic_) {
        const Time t = traffic_epoch_ + traffic_->next_at();
        if (!due || t < *due) due = t;
    }
    return due;
}

} // namespace devsim
