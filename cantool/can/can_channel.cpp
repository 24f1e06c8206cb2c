/*
 * Builds timed waits, input dropping and frame collecting out of three adapter primitives: take(),
 * wait_readable() and drop_pending(). The waiting loops look at the two stop flags on each round
 * and read the time from clock_, so a stop leaves them as a LinkCancelled exception. send_alone()
 * clears old input before a request, receive() gathers what follows, and drain() swallows a late
 * rest. Frames thrown away along the way add to stray_reports_.
 */
#include "cantool/can/can_channel.h"

#include <algorithm>

#include "cantool/link/trace.h"

CanChannel::CanChannel(const Timing& timing, const std::atomic<bool>* cancel, LinkClock& clock)
    : timing_(timing), cancel_(cancel), clock_(clock)
{
}

void CanChannel::check_cancel() const
{
    if (cancel_ && cancel_->load(std::memory_order_acquire)) throw LinkCancelled();
    if (interrupt_ && interrupt_->load(std::memory_order_acquire)) throw LinkCancelled();
}

void CanChannel::pause(std::chrono::microseconds duration)
{
    // In short slices, so that a stop request does not wait out a 3 s pause.
    const auto end = clock_.now() + duration;
    for (;;) {
        check_cancel();
        const auto now = clock_.now();
        if (now >= end) return;
        // A pause of 25 ms sleeps at most 10, 10 and 5 ms, with the flags looked at before each
        // slice.
        clock_.sleep_for(std::min<LinkClock::duration>(end - now, Timing::ms{10}));
    }
}

std::size_t CanChannel::discard()
{
    // Looked at before it goes, so that strays are counted (and traced).
    std::vector<CanFrame> dropped;
    std::size_t amount = 0;
    // The bound ends the counting on a bus that never falls silent; drop_pending() then throws
    // away the rest uncounted.
    for (std::size_t n = take(dropped); n > 0 && amount < 65536; n = take(dropped)) amount += n;
    drop_pending();
    if (amount == 0) return 0;
    const long strays = static_cast<long>(dropped.size());
    stray_reports_ += strays;
    if (trace_)
        trace_->note("discarded " + std::to_string(amount) + " bytes outside an answer (" + std::to_string(strays) +
                     " stray reports)");
    return amount;
}

void CanChannel::send_alone(const CanFrame& frame)
{
    // The order matters: discarding may also drop waiting output, so after the send it could lose
    // the frame itself or the start of its answer.
    discard();
    send(frame);
}

std::optional<LinkClock::time_point> CanChannel::watch(LinkClock::time_point until)
{
    using namespace std::chrono;
    std::optional<LinkClock::time_point> last_input;
    for (;;) {
        check_cancel();
        if (discard() > 0) last_input = clock_.now();
        const auto now = clock_.now();
        if (now >= until) return last_input;
        // Rounded up, since a remainder below 1 µs would otherwise become a wait of zero and spin.
        wait_readable(ceil<microseconds>(until - now));
    }
}

void CanChannel::await_quiet(LinkClock::time_point until, std::chrono::microseconds quiet,
                             std::optional<LinkClock::time_point> last_input)
{
    using namespace std::chrono;
    const auto give_up = until + quiet + std::max(1, timing_.silence_quiet_polls) * timing_.poll_pause;
    // With `until` at 100 ms and `quiet` 20 ms, a last input at 95 ms makes this 115 ms; one at 70
    // ms leaves it at 100 ms.
    auto due = last_input ? std::max(until, *last_input + quiet) : until;
    for (;;) {
        check_cancel();
        if (discard() > 0) due = std::max(due, clock_.now() + quiet);
        const auto now = clock_.now();
        if (now >= due || now >= give_up) return;
        wait_readable(ceil<microseconds>(std::min(due, give_up) - now));
    }
}

void CanChannel::count_strays(long frames)
{
    if (frames <= 0) return;
    stray_reports_ += frames;
    if (trace_) trace_->note("an answer came with " + std::to_string(frames) + " reports too many (stray reports)");
}

std::vector<CanFrame> CanChannel::receive(const FramesComplete& complete, int quiet_polls, int empty_limit,
                                          int poll_limit, std::size_t max_frames)
{
    using namespace std::chrono;
    const auto poll = duration_cast<microseconds>(timing_.poll_pause);
    // A poll counts as at least 1 ms here, so a zero poll_pause still leaves time: 300 polls give
    // 300 ms.
    const auto deadline = clock_.now() + std::max(1, poll_limit) * std::max(poll, microseconds(1000));
    std::vector<CanFrame> frames;
    std::size_t total = 0;
    int empty_polls = 0;
    for (;;) {
        check_cancel();
        const std::size_t before = frames.size();
        const std::size_t n = take(frames);
        // Frames over the cap are already taken from the adapter and are lost. Once full,
        // complete() is not asked again and the limits below end the loop.
        if (frames.size() > max_frames) frames.resize(std::max(before, max_frames));
        if (n > 0) {
            total += n;
            empty_polls = 0;
            if (complete && frames.size() > before && complete(frames)) return frames;
        }
        // With quiet_polls 3 and empty_limit 10, this ends 3 empty polls after input, or after 11
        // when nothing came. The caller gets whatever was collected, with no sign that complete()
        // never held.
        if ((quiet_polls > 0 && total > 0 && empty_polls >= quiet_polls) || empty_polls > empty_limit ||
            clock_.now() >= deadline)
            return frames;
        // Wakes the moment input arrives; a whole poll without any is an empty poll.
        if (!wait_readable(poll)) ++empty_polls;
    }
}

void CanChannel::listen(std::vector<CanFrame>& frames, std::chrono::microseconds d)
{
    using namespace std::chrono;
    const auto end = clock_.now() + d;
    for (auto now = clock_.now(); now < end; now = clock_.now()) {
        check_cancel();
        if (!wait_readable(ceil<microseconds>(end - now))) continue;
        const std::size_t before = frames.size();
        take(frames);
        // Never cuts what the caller brought: 450 frames handed in stay 450, and only the new ones
        // go.
        if (frames.size() > kMaxFrames) frames.resize(std::max(before, kMaxFrames));
    }
}

void CanChannel::drain()
{
    // Without a completion test only silence or the poll limit ends this; at least one quiet poll
    // is asked for, because 0 would switch that end off.
    std::vector<CanFrame> rest = receive({}, std::max(1, timing_.silence_quiet_polls), timing_.silence_quiet_polls,
                                         timing_.silence_poll_limit);
    if (rest.empty()) return;
    const long strays = static_cast<long>(rest.size());
    stray_reports_ += strays;
    if (trace_) trace_->note("discarded " + std::to_string(strays) + " late frames (" + std::to_string(strays) + " stray reports)");
}

std::size_t CanChannel::take_arrived(std::vector<CanFrame>& out, std::chrono::microseconds limit)
{
    check_cancel();
    if (!wait_readable(limit)) return 0;
    std::size_t amount = 0;
    // Bounded, so that a bus faster than we read still lets the caller look up.
    for (std::size_t n = take(out); n > 0 && amount < (1u << 20); n = take(out)) amount += n;
    return amount;
}
