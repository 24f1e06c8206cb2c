#include "configurator/generators/bank_import.h"

#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/bank_image.h"

#include <cstdio>

namespace {

constexpr std::size_t kMaxRows = 30;

std::uint16_t le16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t le32(std::string_view b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint32_t param(std::string_view b, std::size_t section_offset)
{
    return le32(b, kParamOffset + section_offset);
}

const char* tick(bool on) { return on ? "Y" : "N"; }

// The compiler stores seconds × 1000 in 32 bits: the seconds back, when some
// whole number gives `ms` (a multiple of 8, as 1000 = 8 × 125).
bool timeout_seconds(std::uint32_t ms, std::string& seconds)
{
    if (ms % 8 != 0) return false;
    constexpr std::uint32_t kInverse125 = 0x26E978D5; // 125 × this ≡ 1 (mod 2^32)
    const std::uint32_t s = ((ms / 8) * kInverse125) & 0x1FFFFFFF;
    if (s * 1000u != ms) return false;
    seconds = number_text(s);
    return true;
}

std::uint32_t count(std::string_view b, std::size_t section_offset, const char* what, BankDecode& d)
{
    std::uint32_t n = param(b, section_offset);
    if (n > kMaxRows) {
        d.problems.push_back(std::string(what) + " count " + std::to_string(n) + " is more than 30");
        n = kMaxRows;
    }
    return n;
}

void decode_settings(std::string_view b, BankDecode& d)
{
    ParGenSettings& s = d.project.settings;
    const std::uint32_t baud = param(b, 0);
    s.NMEA2000_BAUDRATE = "5";
    bool known = false;
    for (std::int32_t i = 0; i <= 8 && !known; ++i)
        if (nmea2000_baud_for_index(i) == baud) {
            s.NMEA2000_BAUDRATE = std::to_string(i);
            known = true;
        }
    if (!known) d.problems.push_back("NMEA 2000 bit rate " + std::to_string(baud) + " is not in the bit-rate list");
    if (!timeout_seconds(param(b, 164), s.NMEA2000_TIMEOUT)) {
        d.problems.push_back("NMEA 2000 time-out " + std::to_string(param(b, 164)) + " ms is no whole number of seconds");
        s.NMEA2000_TIMEOUT = number_text(param(b, 164) / 1000);
    }
    s.NMEA2000_PEER_TO_PEER = (param(b, 168) & 1u) ? "1" : "0";
    s.NMEA2000_ID_DEV = number_text(param(b, 172));
    s.PROFIBUS_SLAVE_ID_DEV = number_text(param(b, 40));
    s.PROFIBUS_SLAVE_MODULE = param(b, 156) == 1 ? "1" : "0";
}

void decode_receive(std::string_view b, BankDecode& d)
{
    const std::uint32_t n = count(b, 180, "Receive", d);
    FrameList& list = d.project.receive;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kRecordSize * i;
        const int row = static_cast<int>(i + 1);
        const std::uint32_t id = le32(b, at);
        const std::uint8_t flags = static_cast<std::uint8_t>(b[at + 4]);
        list.set_cell(row, 1, std::to_string(id >> 8));
        list.set_cell(row, 2, std::to_string(id & 0xFF));
        list.set_cell(row, 3, tick(flags & 0x01));
        list.set_cell(row, 4, tick(flags & 0x08));
        if (flags & 0x09) {
            list.set_cell(row, 5, std::to_string(le16(b, at + 6)));
            list.set_cell(row, 6, std::to_string(le16(b, at + 8)));
        }
        list.set_cell(row, 7, tick(flags & 0x02));
        list.set_cell(row, 8, tick(flags & 0x04));
        const std::uint32_t time = le32(b, at + 12);
        if (time != 0 || (flags & 0x04)) list.set_cell(row, 9, number_text(time));
    }
}

void decode_transmit(std::string_view b, BankDecode& d)
{
    const std::uint32_t n = count(b, 184, "Transmit", d);
    FrameList& list = d.project.transmit;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kTransmitTableOffset + kRecordSize * i;
        const int row = static_cast<int>(i + 1);
        const std::uint32_t id = le32(b, at);
        const std::uint8_t flags = static_cast<std::uint8_t>(b[at + 4]);
        list.set_cell(row, 1, std::to_string(id >> 26));
        list.set_cell(row, 2, std::to_string((id >> 8) & 0x3FFFF));
        list.set_cell(row, 3, std::to_string(id & 0xFF));
        list.set_cell(row, 4, tick(flags & 0x01));
        list.set_cell(row, 5, tick(flags & 0x02));
        list.set_cell(row, 6, tick(flags & 0x04));
        list.set_cell(row, 7, number_text(le32(b, at + 16)));
        if (const std::uint16_t bytes = le16(b, at + 8); bytes != 8) d.project.transmit_num_bytes.emplace_back(row, bytes);
    }
}

} // namespace

std::string number_text(std::uint32_t value)
{
    if (value <= 0x7FFFFFFFu) return std::to_string(value);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", value);
    return buf;
}

BankDecode decompile_bank(std::string_view bytes)
{
    BankDecode d;
    if (bytes.size() != kBankSize) {
        d.error = "a configuration image has " + std::to_string(kBankSize) + " bytes, this one " +
                  std::to_string(bytes.size());
        return d;
    }
    d.checksum_stored = le32(bytes, kChecksumOffset);
    d.checksum_computed = bank_checksum(std::string(bytes));
    d.checksum_ok = d.checksum_stored == d.checksum_computed;
    decode_settings(bytes, d);
    decode_receive(bytes, d);
    decode_transmit(bytes, d);
    d.ok = true;
    return d;
}
