/*
 * Plays the adapter's end of an SLCAN link: lines received change the channel's state or become
 * bus frames, and frames heard on the bus become lines. take_line() passes each line to
 * take_frame() or take_command(); these write their own reply when they accept a line and leave
 * the BEL for a refusal to take_line(). A bit rate must be set before the channel opens, and
 * frames pass only while it is open.
 */
#include "devsim/slcan.h"

#include <array>

namespace devsim {

namespace {
// The bus side keeps the converter's notation: bit 29 marks a 29-bit identifier.
constexpr std::uint32_t kExtended = 0x20000000;
// Indexed by the digit of an S command, so S5 gives 250000; reordering would change what each
// digit selects.
constexpr std::array<std::uint32_t, 9> kRates = {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000};
}

std::string slcan_report(const CanFrame& frame)
{
    if (!(frame.id & kExtended)) return "t" + hex_upper(frame.id & 0x7FF, 3) + "8" + data_digits(frame.data) + "\r";
    // The mask drops the marker bit: 0x220559FD goes out as T020559FD8 and the data.
    return "T" + hex_upper(frame.id & 0x1FFFFFFF, 8) + "8" + data_digits(frame.data) + "\r";
}

Slcan::Slcan(Counters& counters, BusSink bus, SlcanOptions options)
    : SerialAdapter(kMaxLine), counters_(counters), bus_(std::move(bus)), options_(options)
{
}

void Slcan::drop_overlong(const std::string& what)
{
    ++counters_.ignored_lines;
    if (trace_) trace_("slcan: ignored " + what);
    answer(false);
}

void Slcan::answer(bool taken)
{
    out_ += taken ? "\r" : "\a";
}

void Slcan::take_line(std::string_view line)
{
    if (options_.refuse_all) {
        ++counters_.ignored_lines;
        answer(false);
        return;
    }
    if (line.front() == 'T') {
        if (!take_frame(line)) {
            ++counters_.ignored_lines;
            if (trace_) trace_("slcan: refused " + printable_excerpt(line));
            answer(false);
        }
        return;
    }
    if (take_command(line)) {
        ++counters_.setup_lines;
    } else {
        ++counters_.ignored_lines;
        if (trace_) trace_("slcan: refused " + printable_excerpt(line));
        answer(false);
    }
}

bool Slcan::take_command(std::string_view line)
{
    if (line == "C") {
        if (!open_) return false;
        // bit_rate_ is kept, so a later O works without another S.
        open_ = false;
        answer(true);
        return true;
    }
    if (line == "O" || line == "L") {
        if (open_ || bit_rate_ == 0) return false;
        open_ = true;
        listen_only_ = line == "L";
        answer(true);
        return true;
    }
    if (line == "V") {
        out_ += "V1013\r";
        return true;
    }
    if (line == "N") {
        out_ += "NA123\r";
        return true;
    }
    if (line.size() == 2 && line[0] == 'S' && line[1] >= '0' && line[1] <= '8') {
        if (open_) return false;
        bit_rate_ = kRates[static_cast<std::size_t>(line[1] - '0')];
        answer(true);
        return true;
    }
    return false;
}

bool Slcan::take_frame(std::string_view line)
{
    // "T" + 8 identifier digits + length digit + 2 digits per byte.
    CanFrame frame;
    // The length test comes before line[9] and substr(), so a short line is not read past its end.
    // Eight hex digits can hold 32 bits, hence the upper limit, tested before the marker bit is
    // added.
    if (!open_ || listen_only_ || line.size() != 1 + 8 + 1 + 16 || line[9] != '8' || !parse_hex_upper(line.substr(1, 8), frame.id) ||
        !parse_data_digits(line.substr(10, 16), frame.data) || frame.id > 0x1FFFFFFF)
        return false;
    frame.id |= kExtended;
    ++counters_.frames_sent;
    switch (options_.ack) {
    case SlcanAck::Upper_Z: out_ += "Z\r"; break;
    case SlcanAck::Lower_Z: out_ += "z\r"; break;
    case SlcanAck::Bare_Cr: out_ += "\r"; break;
    }
    // Without a sink the frame is still counted and acknowledged.
    if (bus_) bus_(frame, bit_rate_);
    return true;
}

bool Slcan::listening_at(std::uint32_t bit_rate) const
{
    return open_ && bit_rate == bit_rate_;
}

std::string Slcan::report_text(const CanFrame& frame) const
{
    return slcan_report(frame);
}

} // namespace devsim
