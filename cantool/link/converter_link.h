#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cantool/can/can_channel.h"
#include "cantool/link/link_clock.h"
#include "cantool/link/serial_port.h"
#include "cantool/link/timing.h"

// The converter on the far side of a serial port as a CAN channel: its
// command lines, its "SEND_PACKET=" frame lines and its "PR=" reports.
// Besides the channel's frames it keeps the text-level waits of the
// converter's own line (settle and silence).
class ConverterLink : public CanChannel {
public:
    // The waits and pauses take their time from `clock` (the port's own
    // wait_readable() from the port).
    ConverterLink(SerialPort& port, const Timing& timing, const std::atomic<bool>* cancel = nullptr,
                  LinkClock& clock = steady_link_clock(), std::string port_name = {});

    std::string describe() const override;
    // The six set-up lines for the rate, each followed by line_pause.
    void open(std::uint32_t bit_rate) override;
    // "BAUDRATE_CAN=", alone on the line.
    void set_bit_rate(std::uint32_t bit_rate) override;
    // One "SEND_PACKET=" line.
    void send(const CanFrame& frame) override;

    // Discards both buffers, then writes line + CR LF in one write.
    void Send_Frame(std::string_view line);
    // Writes bytes as they are (a frame line built with frame_line()).
    void write_raw(std::string_view bytes);
    // Drops what waits in both directions (as discard()).
    void discard_both() { discard(); }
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

    // Collects text and ends the moment complete(text) holds. Where it never
    // does, the wait ends as the silence wait does: quiet_polls polls without
    // input after some input (0: no such end), more than empty_limit empty
    // polls, or poll_limit polls' time in all. Keeps at most `buffer` bytes.
    using Completion = std::function<bool(std::string_view)>;
    std::string answer_wait(const Completion& complete, int quiet_polls, int empty_limit, int poll_limit,
                            std::size_t buffer);

protected:
    std::size_t take(std::vector<CanFrame>& out) override;
    bool wait_readable(std::chrono::microseconds limit) override;
    void drop_pending() override;

private:
    SerialPort& port_;
    std::string port_name_;
    std::string pending_; // the start of a report still on its way
};
