#include "devsim/simulator.h"

namespace devsim {

namespace {
// Other traffic on the bus: identifiers near and far from the answers'.
constexpr std::uint32_t kForeignIds[] = {0x220559FD, 0x2FFFFFFF, 0x22055000, 0x29F00201};
} // namespace

Simulator::Simulator(const SimulatorOptions& options)
    : options_(options),
      converter_(counters_, [this](const CanFrame& frame, std::uint32_t rate) { on_bus(frame, rate); })
{
    for (int i = 0; i < 4; ++i)
        memory_.write(kProtectionAddress + static_cast<std::uint32_t>(i),
                      static_cast<std::uint8_t>(options.protection >> (24 - 8 * i)));
    if (options.trace) converter_.set_trace(options.trace);
    if (options.device_present)
        device_ = std::make_unique<Device>(memory_, counters_, options.device_bit_rate, options.device_faults);
}

void Simulator::receive(std::string_view bytes, Clock::time_point now)
{
    now_ = now;
    converter_.receive(bytes);
}

void Simulator::on_bus(const CanFrame& frame, std::uint32_t bit_rate)
{
    if (!device_ || close_requested_) return;
    const bool was_in_boot = device_->in_boot();
    if (was_in_boot && now_ < boot_ready_at_) {
        ++counters_.frames_while_starting;
        return;
    }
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
    trace_outcome(*outcome);
    if (outcome->answered()) queue_answer(std::move(outcome->answer), outcome->code);
    const auto& limit = options_.answer_faults.close_after;
    if (limit && commands_ >= *limit) close_requested_ = true;
}

void Simulator::queue_answer(std::vector<CanFrame> frames, int code)
{
    const AnswerFaults& f = options_.answer_faults;
    ++answers_;
    if (f.drop_every && answers_ % f.drop_every == 0) {
        ++counters_.answers_dropped;
        trace("  (answer dropped)");
        return;
    }
    if (f.corrupt_every && answers_ % f.corrupt_every == 0) {
        // A character that is neither a hex digit nor part of "O.K.": the
        // tool must notice it rather than store or accept it.
        std::string text = unpack_text(frames.front().data);
        text[2] = 'Z';
        frames.front().data = pack_text(text);
        ++counters_.answers_corrupted;
        trace("  (answer corrupted to " + text + ")");
    }
    const Clock::time_point due = now_ + f.delay;
    auto foreign = [&] {
        const std::uint32_t id = kForeignIds[foreign_seq_ % std::size(kForeignIds)];
        CanFrame frame{id, pack_text(hex_upper(0xA5A50000u + foreign_seq_, 8))};
        ++foreign_seq_;
        queue_.push_back({due, {}, frame});
    };
    // The in-boot answer is judged by its second report, so other traffic
    // only goes before and after it; elsewhere between the frames too.
    const bool between = f.interleave && code != kCodeInBoot;
    if (f.interleave) foreign();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (between && i > 0) foreign();
        queue_.push_back({due, {}, frames[i]});
    }
    if (f.interleave) foreign();
}

void Simulator::trace(const std::string& line) const
{
    if (options_.trace) options_.trace(line);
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
    std::string out = converter_.take_info_text();
    // Answers queue in the order they fall due (one delay for all).
    while (!queue_.empty() && queue_.front().due <= now) {
        Pending item = std::move(queue_.front());
        queue_.pop_front();
        if (!item.frame) {
            out += item.text;
            continue;
        }
        // The bootloader answers at 1 Mbit/s; the converter hears it only
        // when it is set to that rate at the moment the frame is on the bus.
        if (auto report = converter_.report(*item.frame, kBootBitRate)) {
            out += *report;
            ++counters_.reports;
        }
    }
    return out;
}

std::optional<Simulator::Clock::time_point> Simulator::next_due() const
{
    if (queue_.empty()) return std::nullopt;
    return queue_.front().due;
}

} // namespace devsim
