#include "cantool/link/converter_link.h"

#include <algorithm>
#include <array>

#include "cantool/link/converter_text.h"
#include "cantool/link/trace.h"

ConverterLink::ConverterLink(SerialPort& port, const Timing& timing, const std::atomic<bool>* cancel,
                             LinkClock& clock)
    : port_(port), timing_(timing), cancel_(cancel), clock_(clock)
{
}

void ConverterLink::check_cancel() const
{
    if (cancel_ && cancel_->load(std::memory_order_acquire)) throw LinkCancelled();
    if (interrupt_ && interrupt_->load(std::memory_order_acquire)) throw LinkCancelled();
}

void ConverterLink::pause(std::chrono::microseconds duration)
{
    // In short slices, so that a stop request does not wait out a 3 s pause.
    const auto end = clock_.now() + duration;
    for (;;) {
        check_cancel();
        const auto now = clock_.now();
        if (now >= end) return;
        clock_.sleep_for(std::min<LinkClock::duration>(end - now, Timing::ms{10}));
    }
}

namespace {
void take(SerialPort& port, std::size_t waiting, std::string& out, std::size_t limit, Trace* trace);
} // namespace

long ConverterLink::count_reports(std::string_view text)
{
    long n = 0;
    for (auto at = text.find("PR="); at != std::string_view::npos; at = text.find("PR=", at + 3)) ++n;
    return n;
}

std::size_t ConverterLink::discard_input()
{
    // Looked at before it goes, so that strays are counted (and traced).
    std::string dropped;
    std::array<char, 4096> chunk;
    for (std::size_t waiting = port_.bytes_waiting(); waiting > 0 && dropped.size() < 65536;
         waiting = port_.bytes_waiting()) {
        const std::size_t n = port_.read(chunk.data(), std::min(waiting, chunk.size()));
        if (n == 0) break;
        dropped.append(chunk.data(), n);
    }
    port_.discard_input();
    if (dropped.empty()) return 0;
    const long strays = count_reports(dropped);
    stray_reports_ += strays;
    if (trace_) {
        trace_->received(dropped);
        trace_->note("discarded " + std::to_string(dropped.size()) + " bytes outside an answer (" +
                     std::to_string(strays) + " stray reports)");
    }
    return dropped.size();
}

void ConverterLink::await_quiet(LinkClock::time_point until, std::chrono::microseconds quiet)
{
    using namespace std::chrono;
    const auto give_up = until + quiet + std::max(1, timing_.silence_quiet_polls) * timing_.poll_pause;
    auto due = until;
    for (;;) {
        check_cancel();
        if (discard_input() > 0) due = std::max(due, clock_.now() + quiet);
        const auto now = clock_.now();
        if (now >= due || now >= give_up) return;
        port_.wait_readable(ceil<microseconds>(std::min(due, give_up) - now));
    }
}

void ConverterLink::count_strays(long reports)
{
    if (reports <= 0) return;
    stray_reports_ += reports;
    if (trace_) trace_->note("an answer came with " + std::to_string(reports) + " reports too many (stray reports)");
}

void ConverterLink::listen(std::string& text, std::chrono::microseconds d, std::size_t buffer)
{
    using namespace std::chrono;
    const auto end = clock_.now() + d;
    for (auto now = clock_.now(); now < end; now = clock_.now()) {
        check_cancel();
        if (!port_.wait_readable(ceil<microseconds>(end - now))) continue;
        const std::size_t waiting = port_.bytes_waiting();
        if (waiting > 0) take(port_, waiting, text, buffer, trace_);
    }
}

void ConverterLink::drain()
{
    const std::string rest = answer_wait({}, std::max(1, timing_.silence_quiet_polls), timing_.silence_quiet_polls,
                                         timing_.silence_poll_limit, timing_.silence_buffer);
    if (rest.empty()) return;
    const long strays = count_reports(rest);
    stray_reports_ += strays;
    if (trace_)
        trace_->note("discarded " + std::to_string(rest.size()) + " late bytes (" + std::to_string(strays) +
                     " stray reports)");
}

void ConverterLink::discard_both()
{
    port_.discard_output();
    discard_input();
}

void ConverterLink::write_raw(std::string_view bytes)
{
    check_cancel();
    // A write that cannot finish within its limit means the converter takes
    // nothing any more: end the operation instead of talking into the void.
    if (trace_) trace_->sent(bytes.substr(0, bytes.size() >= 2 && bytes.ends_with("\r\n") ? bytes.size() - 2 : bytes.size()));
    if (port_.write(bytes.data(), bytes.size()) < 0) throw LinkError("write: the serial line does not take data");
}

void ConverterLink::Send_Frame(std::string_view line)
{
    discard_both();
    std::string bytes(line);
    bytes += "\r\n";
    write_raw(bytes);
}

void ConverterLink::setup_converter(int index)
{
    for (const std::string& line : converter_setup_lines(index)) {
        Send_Frame(line);
        pause(timing_.line_pause);
    }
}

namespace {
// Reads up to `waiting` bytes; keeps what fits into out (up to limit), drops the rest.
void take(SerialPort& port, std::size_t waiting, std::string& out, std::size_t limit, Trace* trace)
{
    const std::size_t before = out.size();
    std::array<char, 4096> chunk;
    while (waiting > 0) {
        const std::size_t n = port.read(chunk.data(), std::min(waiting, chunk.size()));
        if (n == 0) break;
        const std::size_t room = out.size() < limit ? limit - out.size() : 0;
        out.append(chunk.data(), std::min(n, room));
        waiting -= std::min(n, waiting);
    }
    if (trace && out.size() > before) trace->received(std::string_view(out).substr(before));
}
} // namespace

std::string ConverterLink::settle_wait()
{
    std::string text;
    int empty_polls = 0;
    std::size_t last_seen = 0;
    for (int polls = 0;; ++polls) {
        const std::size_t waiting = port_.bytes_waiting();
        if (waiting == 0) {
            if (++empty_polls >= timing_.settle_empty_poll_limit) return text;
        } else if (waiting == last_seen || polls >= timing_.settle_poll_limit) {
            take(port_, waiting, text, timing_.settle_buffer, trace_);
            // What did not fit the buffer is not part of an answer anyone reads.
            if (waiting > text.size()) port_.discard_input();
            return text;
        } else {
            last_seen = waiting;
        }
        if (polls >= timing_.settle_poll_limit) return text;
        pause(timing_.poll_pause);
    }
}

std::string ConverterLink::silence_wait()
{
    std::string text;
    int empty_polls = 0;
    std::size_t total = 0;
    for (int polls = 1;; ++polls) {
        const std::size_t waiting = port_.bytes_waiting();
        if (waiting == 0) {
            ++empty_polls;
        } else {
            const std::size_t before = text.size();
            take(port_, waiting, text, timing_.silence_buffer, trace_);
            total += std::max<std::size_t>(waiting, text.size() - before);
            empty_polls = 0;
        }
        if ((total > 0 && empty_polls >= timing_.silence_quiet_polls)
            || empty_polls > timing_.silence_empty_poll_limit || polls >= timing_.silence_poll_limit)
            return text;
        pause(timing_.poll_pause);
    }
}

std::string ConverterLink::answer_wait(const Completion& complete, int quiet_polls, int empty_limit, int poll_limit,
                                       std::size_t buffer)
{
    using namespace std::chrono;
    const auto poll = duration_cast<microseconds>(timing_.poll_pause);
    const auto deadline = clock_.now() + std::max(1, poll_limit) * std::max(poll, microseconds(1000));
    std::string text;
    std::size_t total = 0;
    int empty_polls = 0;
    for (;;) {
        check_cancel();
        const std::size_t waiting = port_.bytes_waiting();
        if (waiting > 0) {
            const std::size_t before = text.size();
            take(port_, waiting, text, buffer, trace_);
            total += std::max<std::size_t>(waiting, text.size() - before);
            empty_polls = 0;
            if (complete && complete(text)) return text;
        }
        if ((quiet_polls > 0 && total > 0 && empty_polls >= quiet_polls) || empty_polls > empty_limit ||
            clock_.now() >= deadline)
            return text;
        // Wakes the moment input arrives; a whole poll without any is an empty poll.
        if (!port_.wait_readable(poll)) ++empty_polls;
    }
}
