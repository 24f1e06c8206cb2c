// The bootloader's answers on their way to the converter, with the answer
// faults applied.
#include "devsim/simulator.h"

#include "common/hex_digits.h"

#include <algorithm>

namespace devsim {

namespace {
// Other traffic on the bus: identifiers near and far from the answers'.
constexpr std::uint32_t kForeignIds[] = {0x220559FD, 0x2FFFFFFF, 0x22055000, 0x29F00201};

// Read data as a tool would take it, if it took a stray report.
constexpr std::string_view kTailText = "A5A5A5A5";

bool nth(std::uint64_t every, const std::set<std::uint64_t>& these, std::uint64_t n)
{
    return (every && n % every == 0) || these.count(n) != 0;
}
} // namespace

void Simulator::queue_answer(std::vector<CanFrame> frames, int code, bool programmed)
{
    const AnswerFaults& f = options_.answer_faults;
    ++answers_;
    if (nth(f.drop_every, f.drop_answers, answers_)) {
        ++counters_.answers_dropped;
        trace("  (answer dropped)");
        return;
    }
    if (nth(f.corrupt_every, f.corrupt_answers, answers_) && f.corrupt_silent) {
        // Valid hex text all the same, so only reading it again can tell;
        // where and how it changes moves with the answer's number.
        if (code == kCodeRead && !frames.empty()) {
            CanFrame& spoiled = frames[(answers_ / frames.size()) % frames.size()];
            std::string text = unpack_text(spoiled.data);
            const std::size_t at = answers_ % text.size();
            // A read answer is all hex digits; anything else is left as it is.
            const int digit = hex_digit_value(text[at]);
            if (digit >= 0) {
                text[at] = hex_upper(static_cast<std::uint32_t>((digit + 1 + answers_ % 15) % 16), 1)[0];
                spoiled.data = pack_text(text);
                ++counters_.answers_corrupted;
                trace("  (answer silently changed: " + text + ")");
            }
        }
    } else if (nth(f.corrupt_every, f.corrupt_answers, answers_)) {
        // A character that is neither a hex digit nor part of "O.K.": the
        // tool must notice it rather than store or accept it.
        std::string text = unpack_text(frames.front().data);
        text[2] = 'Z';
        frames.front().data = pack_text(text);
        ++counters_.answers_corrupted;
        trace("  (answer corrupted to " + text + ")");
    }
    std::vector<BusFrame> first, second;
    auto foreign = [&](std::vector<BusFrame>& into) {
        const std::uint32_t id = kForeignIds[foreign_seq_ % std::size(kForeignIds)];
        into.push_back({CanFrame{id, pack_text(hex_upper(0xA5A50000u + foreign_seq_, 8))}, kBootBitRate, Sender::nodes});
        ++foreign_seq_;
    };
    // The in-boot answer is judged by its second report, so other traffic
    // only goes before and after it; elsewhere between the frames too. Split,
    // its second frame (and what follows it) comes later.
    const bool split = code == kCodeInBoot && f.split_boot_answer.count() > 0;
    const bool between = f.interleave && code != kCodeInBoot;
    if (f.interleave) foreign(first);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto& part = split && i > 0 ? second : first;
        if (between && i > 0) foreign(part);
        part.push_back({frames[i], kBootBitRate, Sender::nodes, i + 1 == frames.size()});
    }
    if (f.interleave) foreign(split ? second : first);

    // The answer waits for the programming of its block (on the wire), then the bus.
    const Time ready = now_ + (options_.wire.enabled && programmed ? options_.wire.flash_time : Clock::duration(0)) + f.delay;
    send_answer_part(std::move(first), ready);
    send_answer_part(std::move(second), ready + f.split_boot_answer);
    if (code == kCodeRead && f.answer_tail > 0) {
        std::vector<BusFrame> tail(f.answer_tail, BusFrame{answer_frame(kTailText), kBootBitRate, Sender::nodes});
        trace("  (" + std::to_string(f.answer_tail) + " stray reports to follow)");
        send_answer_part(std::move(tail), ready + f.answer_tail_delay);
    }
}

void Simulator::send_answer_part(std::vector<BusFrame> frames, Time ready)
{
    if (frames.empty()) return;
    if (options_.wire.enabled) {
        wire_answer(std::move(frames), ready);
        return;
    }
    // Output stays in the order it falls due, parts that come later included.
    for (const auto& item : frames) {
        const auto at = std::upper_bound(queue_.begin(), queue_.end(), ready,
                                         [](Time t, const Pending& p) { return t < p.due; });
        queue_.insert(at, Pending{ready, {}, item.frame, item.ends_answer});
    }
}

} // namespace devsim
