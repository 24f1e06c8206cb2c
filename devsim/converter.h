#pragma once
#include "devsim/can_frame.h"
#include "devsim/counters.h"
#include "devsim/serial_adapter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// The USB-to-CAN converter's side of the serial line: it takes ASCII command
// lines, puts SEND_PACKET frames on the bus at its current bit rate and
// turns frames heard on the bus into "PR=" reports.
class Converter final : public SerialAdapter {
public:

    // Longest line kept; the tool's longest is 520 characters. Longer ones
    // are dropped whole and counted as ignored.
    static constexpr std::size_t kMaxLine = 1024;

    Converter(Counters& counters, BusSink bus);

    std::uint32_t bit_rate() const { return bit_rate_; }
    bool rxtx_enabled() const { return rxtx_enabled_; }
    bool info_messages() const { return info_messages_; }
    bool bin_mode() const { return bin_mode_; }
    const std::string& map29() const { return map29_; }
    const std::string& map11() const { return map11_; }

private:
    void take_line(std::string_view line) override;
    void drop_overlong(const std::string& what) override { ignore(what); }
    // Reports come while RXTX is on, for frames at the converter's bit rate.
    bool listening_at(std::uint32_t bit_rate) const override;
    std::string report_text(const CanFrame& frame) const override;
    bool take_command(std::string_view line);
    bool take_frame(std::string_view digits);
    void ignore(const std::string& what);

    Counters& counters_;
    BusSink bus_;
    std::uint32_t bit_rate_ = 0; // none until a BAUDRATE_CAN line
    bool rxtx_enabled_ = false;
    bool info_messages_ = true;
    bool bin_mode_ = true;
    std::string map29_, map11_;
};

// "PR=" + identifier + separator + 16 data digits + CR LF.
std::string frame_report(const CanFrame& frame);
constexpr char kReportSeparator = ' ';

} // namespace devsim
