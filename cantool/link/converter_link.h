#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "cantool/link/link_clock.h"
#include "cantool/link/serial_port.h"
#include "cantool/link/timing.h"

class Trace;

// Thrown out of a pause or a wait when the owner asked the link to stop
// (the worker is being shut down).
class LinkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// The converter on the far side of a serial port: command lines, frame
// lines and the two reply waits. It has no lock: exactly one thread uses a
// link (the worker that owns the port).
class ConverterLink {
public:
    // The waits and pauses take their time from `clock` (the port's own
    // wait_readable() from the port).
    ConverterLink(SerialPort& port, const Timing& timing, const std::atomic<bool>* cancel = nullptr,
                  LinkClock& clock = steady_link_clock());

    const Timing& timing() const { return timing_; }
    LinkClock& clock() const { return clock_; }
    // Every line sent and every piece received goes to the trace as well.
    void set_trace(Trace* trace) { trace_ = trace; }
    Trace* trace() const { return trace_; }

    // Discards both buffers, then writes line + CR LF in one write.
    void Send_Frame(std::string_view line);
    // Writes bytes as they are (a frame line built with frame_line()).
    void write_raw(std::string_view bytes);
    // Input nobody asked for (the late tail of an answer, frames of other
    // devices) is dropped; the reports in it are counted as strays. Returns
    // the bytes dropped.
    std::size_t discard_input();
    // Drops input (as discard_input) until `until` has come and the input has
    // been quiet for `quiet` since the last byte dropped; gives up waiting
    // for quiet silence_quiet_polls polls after `until`, so that a stream
    // that never pauses cannot hold the line.
    void await_quiet(LinkClock::time_point until, std::chrono::microseconds quiet);
    // Reports that came with an answer but do not belong to it.
    void count_strays(long reports);
    // Appends to text what comes within `listen` (text kept up to `buffer` bytes).
    void listen(std::string& text, std::chrono::microseconds listen, std::size_t buffer);
    void discard_both();
    // Reads and drops input until the line was quiet for silence_quiet_polls
    // polls (bounded by silence_poll_limit), so that the late rest of a
    // failed answer cannot be taken for the start of the next one.
    void drain();
    long stray_reports() const { return stray_reports_; }
    static long count_reports(std::string_view text);

    // The six set-up lines for a bit-rate index, each followed by line_pause.
    void setup_converter(int index);

    // Collects the boot answer: reads once the count of waiting bytes stayed
    // the same over one poll. Ends empty after settle_empty_poll_limit empty
    // polls; after settle_poll_limit polls of any kind it reads what is there.
    // Keeps at most settle_buffer bytes; the rest of an oversize answer is
    // discarded.
    std::string settle_wait();
    // Collects a read or write answer: appends until the input was quiet for
    // silence_quiet_polls polls. Ends empty after more than
    // silence_empty_poll_limit empty polls, and after silence_poll_limit polls
    // in all, so a stream that never pauses cannot hold it. Keeps at most
    // silence_buffer bytes; further input is read and dropped.
    std::string silence_wait();

    // Collects an answer and ends the moment complete(text) holds. Where it
    // never does, the wait ends as the silence wait does: quiet_polls polls
    // without input after some input (0: no such end), more than empty_limit
    // empty polls, or poll_limit polls' time in all. Keeps at most `buffer` bytes.
    using Completion = std::function<bool(std::string_view)>;
    std::string answer_wait(const Completion& complete, int quiet_polls, int empty_limit, int poll_limit,
                            std::size_t buffer);

    // Pauses, ending early with LinkCancelled when the owner asks to stop.
    void pause(std::chrono::microseconds duration);
    // A second flag that ends pauses and waits as the cancel flag does, for
    // as long as it is set here (a search that may be stopped at any pause);
    // nullptr takes it away.
    void set_interrupt(const std::atomic<bool>* interrupt) { interrupt_ = interrupt; }

private:
    void check_cancel() const;

    SerialPort& port_;
    Timing timing_;
    const std::atomic<bool>* cancel_;
    const std::atomic<bool>* interrupt_ = nullptr;
    LinkClock& clock_;
    Trace* trace_ = nullptr;
    long stray_reports_ = 0;
};
