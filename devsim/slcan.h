#pragma once
#include "devsim/counters.h"
#include "devsim/serial_adapter.h"

#include <cstdint>
#include <string>

namespace devsim {

// How an SLCAN adapter acknowledges a sent frame: Lawicel's own adapters
// answer "Z" CR, CANable's firmware a bare CR, some "z" CR.
enum class SlcanAck { Upper_Z, Lower_Z, Bare_Cr };

struct SlcanOptions {
    SlcanAck ack = SlcanAck::Upper_Z;
    // BEL to every line: an adapter that refuses everything.
    bool refuse_all = false;
};

// An SLCAN adapter (the Lawicel ASCII protocol): "Sn" sets the bit rate
// while the channel is closed, "O" opens it, "C" closes it, "V" and "N"
// tell the version and serial number, "T" + 8 identifier digits + length
// digit + data digits sends an extended frame while it is open. "L" opens
// it listen-only: it hears the bus and sends nothing (frames get BEL). Commands
// are taken with CR and refused with BEL. Frames heard while it is open
// come as "T" lines with CR.
class Slcan final : public SerialAdapter {
public:
    static constexpr std::size_t kMaxLine = 64;

    Slcan(Counters& counters, BusSink bus, SlcanOptions options = {});

    bool is_open() const { return open_; }
    bool listen_only() const { return listen_only_; }
    std::uint32_t bit_rate() const { return bit_rate_; }

private:
    void take_line(std::string_view line) override;
    void drop_overlong(const std::string& what) override;
    // Frames heard come while the channel is open, at its bit rate.
    bool listening_at(std::uint32_t bit_rate) const override;
    std::string report_text(const CanFrame& frame) const override;
    bool take_command(std::string_view line);
    bool take_frame(std::string_view line);
    void answer(bool taken);

    Counters& counters_;
    BusSink bus_;
    SlcanOptions options_;
    bool open_ = false;
    bool listen_only_ = false;
    std::uint32_t bit_rate_ = 0;
};

// "T" + 8 identifier digits (29 bits) + "8" + 16 data digits + CR; "t" + 3
// digits for an 11-bit frame.
std::string slcan_report(const CanFrame& frame);

} // namespace devsim
