/*
 * Turns CAN frames into text lines for a serial port, and the text that comes back into frames.
 * Commands pass through Send_Frame, which empties both directions before writing; frames go
 * straight to write_raw, so reports already waiting survive a send. Incoming text is read by
 * take_text, either for take, which keeps an unfinished report in pending_ between calls, or for
 * one of the three waits, which return the plain text and leave pending_ alone.
 */
#include "cantool/link/converter_link.h"

#include <algorithm>
#include <array>

#include "cantool/link/converter_text.h"
#include "cantool/link/reports.h"
#include "cantool/link/trace.h"
#include "common/bytes.h"

// The port is held by reference and must outlive this object.
ConverterLink::ConverterLink(SerialPort& port, const Timing& timing, const std::atomic<bool>* cancel,
                             LinkClock& clock, std::string port_name)
    : CanChannel(timing, cancel, clock), port_(port), port_name_(std::move(port_name))
{
}

std::string ConverterLink::describe() const
{
    return port_name_.empty() ? "the converter" : "the converter on " + port_name_;
}

void ConverterLink::open(std::uint32_t bit_rate)
{
    for (const std::string& line : converter_setup_lines_at(bit_rate)) {
        // Each call drops waiting input first, so an answer to the previous set-up line is not
        // kept.
        Send_Frame(line);
        pause(timing_.line_pause);
    }
}

void ConverterLink::set_bit_rate(std::uint32_t bit_rate)
{
    Send_Frame(baudrate_line(bit_rate));
}

void ConverterLink::send(const CanFrame& frame)
{
    std::string data;
    data.reserve(16);
    for (std::uint8_t b : frame.data) data += hex_upper(b, 2);
    write_raw(frame_line(converter_id(frame), data));
}

namespace {
void take_text(SerialPort& port, std::size_t waiting, std::string& out, std::size_t limit, Trace* trace);
} // namespace

long ConverterLink::count_reports(std::string_view text)
{
    // The leading :: picks the free function; without it the call would find this member again and
    // recurse without end.
    return static_cast<long>(::count_reports(text));
}

std::size_t ConverterLink::take(std::vector<CanFrame>& out)
{
    const std::size_t waiting = port_.bytes_waiting();
    if (waiting == 0) return 0;
    std::string text;
    take_text(port_, waiting, text, 65536, trace_);
    // Text left from the last call comes first, so a report split between two reads is whole again
    // here.
    pending_ += text;
    take_reports(pending_, out);
    // A report is 30 characters: more without a complete one is not a report.
    if (pending_.size() > 4096) pending_.erase(0, pending_.size() - 64);
    // The result counts bytes, not frames. It is at least 1 once input was waiting, so 0 keeps its
    // one meaning: nothing was there.
    return std::max<std::size_t>(text.size(), 1);
}

bool ConverterLink::wait_readable(std::chrono::microseconds limit)
{
    return port_.wait_readable(limit);
}

void ConverterLink::drop_pending()
{
    port_.discard_output();
    port_.discard_input();
    // The kept start belongs to the input just dropped; left here, it would be glued to later
    // bytes and read as a false report.
    pending_.clear();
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
    open(baud_rate_for_index(index));
}

namespace {
// Reads up to `waiting` bytes; keeps what fits into out (up to limit), drops the rest.
void take_text(SerialPort& port, std::size_t waiting, std::string& out, std::size_t limit, Trace* trace)
{
    const std::size_t before = out.size();
    std::array<char, 4096> chunk;
    while (waiting > 0) {
        const std::size_t n = port.read(chunk.data(), std::min(waiting, chunk.size()));
        if (n == 0) break;
        // Bytes beyond the limit are still read and counted off: with 9000 of 10000 filled, a
        // chunk of 4096 adds 1000 and loses 3096. The trace below sees only what was kept.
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
            take_text(port_, waiting, text, timing_.settle_buffer, trace_);
            // What did not fit the buffer is not part of an answer anyone reads.
            if (waiting > text.size()) port_.discard_input();
            return text;
        } else {
            // The bytes stay in the port while their number changes: counts of 12, 30 and 30 lead
            // to a single read at the third poll.
            last_seen = waiting;
        }
        // At the limit only an empty poll gets this far, since waiting bytes were read above, so
        // the text returned is empty.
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
            take_text(port_, waiting, text, timing_.silence_buffer, trace_);
            // Counts what was waiting even when a full buffer kept none of it, so the quiet end
            // below still knows that input came.
            total += std::max<std::size_t>(waiting, text.size() - before);
            empty_polls = 0;
        }
        // The quiet end needs some input first; until then only the larger limits apply, which
        // gives a slow converter time to begin its answer.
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
    // A deadline replaces a poll count because wait_readable returns early on input, so counted
    // rounds would run out too soon. A poll counts as at least 1 ms: 300 polls of 200 us allow 300
    // ms.
    const auto deadline = clock_.now() + std::max(1, poll_limit) * std::max(poll, microseconds(1000));
    std::string text;
    std::size_t total = 0;
    int empty_polls = 0;
    for (;;) {
        check_cancel();
        const std::size_t waiting = port_.bytes_waiting();
        if (waiting > 0) {
            const std::size_t before = text.size();
            take_text(port_, waiting, text, buffer, trace_);
            total += std::max<std::size_t>(waiting, text.size() - before);
            empty_polls = 0;
            // Tests all the text kept so far, not just the new part, and comes before the deadline
            // check, so an answer completed in the last round still ends the wait as complete.
            if (complete && complete(text)) return text;
        }
        if ((quiet_polls > 0 && total > 0 && empty_polls >= quiet_polls) || empty_polls > empty_limit ||
            clock_.now() >= deadline)
            return text;
        // Wakes the moment input arrives; a whole poll without any is an empty poll.
        if (!port_.wait_readable(poll)) ++empty_polls;
    }
}
