#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cantool/can/can_channel.h"
#include "cantool/link/serial_port.h"

// The SLCAN code of a bit rate ("S5" for 250000), as the Lawicel ASCII
// protocol names them: S0 10 k, S1 20 k, S2 50 k, S3 100 k, S4 125 k,
// S5 250 k, S6 500 k, S7 800 k, S8 1 M. Nothing for a rate without a code
// (5000 and 62500 bit/s).
std::optional<std::string> slcan_rate_code(std::uint32_t bit_rate);
// "T" + 8 identifier digits + "8" + 16 data digits, without the CR.
std::string slcan_frame_text(const CanFrame& frame);

// An SLCAN adapter (the Lawicel ASCII protocol over a serial tty, as
// CANable, USBtin and CANUSB speak it) as a CAN channel. A command is taken
// when the adapter answers CR and refused when it answers BEL; a sent frame
// is taken with CR, "z" CR or "Z" CR (adapters differ) and refused with BEL.
class SlcanChannel : public CanChannel {
public:
    // Asks the adapter whether it listens before anything reaches the bus:
    // "C" (any answer will do: a closed channel may refuse it), "V" (its
    // version, where it tells one) and a bit-rate code, which it must take.
    // Throws LinkError when it does not answer or refuses the code.
    SlcanChannel(SerialPort& port, const Timing& timing, const std::atomic<bool>* cancel, LinkClock& clock,
                 std::string port_name);

    std::string describe() const override;
    // "C", "Sn", "O". Throws LinkError when the adapter refuses one of them,
    // does not answer, or the rate has no code.
    void open(std::uint32_t bit_rate) override;
    void set_bit_rate(std::uint32_t bit_rate) override { open(bit_rate); }
    // "C" (when open), "Sn", "L": the adapter hears the bus and sends nothing.
    void open_listen_only(std::uint32_t bit_rate) override;
    bool can_set(std::uint32_t bit_rate) const override { return slcan_rate_code(bit_rate).has_value(); }
    void send(const CanFrame& frame) override;
    std::string take_send_failure() override;
    void close() override;

    // How long a command's answer may take.
    static constexpr std::chrono::milliseconds kReplyLimit{1000};

protected:
    std::size_t take(std::vector<CanFrame>& out) override;
    bool wait_readable(std::chrono::microseconds limit) override;
    void drop_pending() override;

private:
    enum class Reply { Taken, Refused, None };
    // "C" (when open), "Sn", then "O", or "L" for listen-only.
    void start(std::uint32_t bit_rate, bool listen_only);
    // Sends a command and waits for its answer; the text before the CR (a
    // version) goes to `said`.
    Reply command(std::string_view text, std::string* said = nullptr);
    void write_line(std::string_view text);
    // One token of the input: a line without its CR, or BEL.
    void token(std::string_view text, bool bel, std::vector<CanFrame>* frames);

    SerialPort& port_;
    std::string port_name_;
    std::string version_;
    std::string pending_;                  // the start of a line still on its way
    int refused_ = 0;                      // BEL answers to frames since the last look
    std::optional<Reply> reply_;           // the answer to the command waiting for one
    std::string reply_text_;
    bool waiting_reply_ = false;
    bool open_ = false; // on the bus: "O" was taken
};
