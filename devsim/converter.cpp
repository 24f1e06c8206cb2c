/*
 * Interprets the command lines of the serial side and keeps the settings they make. take_line
 * sends SEND_PACKET lines to take_frame and the others to take_command; lines neither accepts are
 * counted and traced. A frame reaches the bus only after both a bit rate and ENABLE CAN RXTX have
 * been taken, and the same two settings decide which heard frames are reported.
 */
#include "devsim/converter.h"

namespace devsim {

namespace {
constexpr std::string_view kSendPacket = "SEND_PACKET=";
constexpr std::string_view kBaudRate = "BAUDRATE_CAN=";
constexpr std::string_view kMap29 = "MAPPA29=";
constexpr std::string_view kMap11 = "MAPPA11=";
constexpr std::size_t kMapDigits = 512;

bool all_hex_upper(std::string_view text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}
} // namespace

std::string frame_report(const CanFrame& frame)
{
    return "PR=" + hex_upper(frame.id, 8) + kReportSeparator + data_digits(frame.data) + "\r\n";
}

Converter::Converter(Counters& counters, BusSink bus)
    : SerialAdapter(kMaxLine), counters_(counters), bus_(std::move(bus))
{
}

void Converter::take_line(std::string_view line)
{
    if (line.starts_with(kSendPacket)) {
        if (!take_frame(line.substr(kSendPacket.size()))) ignore(printable_excerpt(line));
        return;
    }
    if (take_command(line)) {
        ++counters_.setup_lines;
        // The flag is read after the command has taken effect, so DISABLE INFO MESSAGE itself
        // already gets no OK.
        if (info_messages_) out_ += "OK\r\n";
    } else {
        ignore(printable_excerpt(line));
    }
}

void Converter::ignore(const std::string& what)
{
    ++counters_.ignored_lines;
    if (trace_) trace_("converter: ignored " + what);
}

bool Converter::take_command(std::string_view line)
{
    if (line == "DISABLE BIN MODE") {
        bin_mode_ = false;
        return true;
    }
    if (line == "DISABLE INFO MESSAGE") {
        info_messages_ = false;
        return true;
    }
    if (line == "ENABLE CAN RXTX") {
        rxtx_enabled_ = true;
        return true;
    }
    if (line.starts_with(kBaudRate)) {
        std::uint32_t rate = 0;
        const auto digits = line.substr(kBaudRate.size());
        // The rate is eight hexadecimal digits: 000F4240 is 1000000 bit/s. Zero is refused because
        // bit_rate_ uses it for "none set yet".
        if (digits.size() != 8 || !parse_hex_upper(digits, rate) || rate == 0) return false;
        bit_rate_ = rate;
        return true;
    }
    for (auto [prefix, map] : {std::pair{kMap29, &map29_}, std::pair{kMap11, &map11_}}) {
        if (!line.starts_with(prefix)) continue;
        const auto digits = line.substr(prefix.size());
        // A map is replaced whole or not at all; a wrong length or digit keeps the previous one.
        if (digits.size() != kMapDigits || !all_hex_upper(digits)) return false;
        *map = std::string(digits);
        return true;
    }
    return false;
}

bool Converter::take_frame(std::string_view digits)
{
    // 8 identifier digits, 16 data digits, then the length "08".
    CanFrame frame;
    if (digits.size() != 26 || digits.substr(24) != "08" || !parse_hex_upper(digits.substr(0, 8), frame.id)
        || !parse_data_digits(digits.substr(8, 16), frame.data))
        return false;
    // True here means the line was well formed, not that it was sent. The frame counts as not
    // sent, and the line is not counted as ignored too.
    if (!rxtx_enabled_ || bit_rate_ == 0) {
        ++counters_.frames_not_sent;
        return true;
    }
    ++counters_.frames_sent;
    if (bus_) bus_(frame, bit_rate_);
    return true;
}

bool Converter::listening_at(std::uint32_t bit_rate) const
{
    return rxtx_enabled_ && bit_rate == bit_rate_;
}

std::string Converter::report_text(const CanFrame& frame) const
{
    return frame_report(frame);
}

} // namespace devsim
