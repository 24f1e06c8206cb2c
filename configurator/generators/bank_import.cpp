#include "configurator/generators/bank_import.h"

#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/bank_image.h"
#include "configurator/generators/can_identifier.h"
#include "configurator/generators/image_problems.h"

#include "common/bytes.h"


namespace {

const char* tick(bool on) { return on ? kCheckOn : kCheckOff; }

// The compiler stores seconds × 1000 in 32 bits: the seconds back, when some
// whole number gives `ms` (a multiple of 8, as 1000 = 8 × 125).
bool timeout_seconds(std::uint32_t ms, std::string& seconds)
{
    // A product of 1000 stays a multiple of 8 even after wrapping, because 2^32 is one too.
    if (ms % 8 != 0) return false;
    constexpr std::uint32_t kInverse125 = 0x26E978D5; // 125 × this ≡ 1 (mod 2^32)
    // With the factor 8 divided out, the seconds are fixed only modulo 2^29; the mask takes the
    // smallest answer. 5000 gives 625 and then 5. The wrapped value 704 gives 88 and then 4294968,
    // whose product with 1000 is 2^32 + 704.
    const std::uint32_t s = ((ms / 8) * kInverse125) & 0x1FFFFFFF;
    if (s * 1000u != ms) return false;
    seconds = number_text(s);
    return true;
}

std::uint32_t count(std::uint32_t n, const char* what, BankDecode& d)
{
    // The count comes straight from the image and bounds the loops over the tables, so without
    // this cap a damaged one would index past the 32 records.
    if (n > static_cast<std::uint32_t>(kFrameRows)) {
        const std::string said = std::string(what) + " count " + std::to_string(n) + " is more than " +
                                 std::to_string(kFrameRows);
        d.problems.push_back({said, said + ": the project holds the first " + std::to_string(kFrameRows) + " rows"});
        n = kFrameRows;
    }
    return n;
}

void decode_settings(const Param_Block& p, BankDecode& d)
{
    ParGenSettings& s = d.project.settings;
    if (const auto index = nmea2000_index_for_baud(p.Baud_NMEA2000)) {
        s.NMEA2000_BAUDRATE = std::to_string(*index);
    } else {
        s.NMEA2000_BAUDRATE = ParGenSettings{}.NMEA2000_BAUDRATE;
        const std::string said = "NMEA 2000 bit rate " + std::to_string(p.Baud_NMEA2000) + " is not in the bit-rate list";
        d.problems.push_back({said, said + ": the project holds 250000 (index 5)"});
    }
    if (!timeout_seconds(p.NMEA2000_Timeout, s.NMEA2000_TIMEOUT)) {
        // Falls back to whole seconds, rounded down: 5001 ms is no multiple of 8 and becomes 5 s.
        s.NMEA2000_TIMEOUT = number_text(p.NMEA2000_Timeout / 1000);
        const std::string said = "NMEA 2000 time-out " + std::to_string(p.NMEA2000_Timeout) + " ms is no whole number of seconds";
        d.problems.push_back({said, said + ": the project holds " + s.NMEA2000_TIMEOUT + " s"});
    }
    // Only bit 0 of the options counts, while Module_Per_Frame has to be exactly 1 to read as on.
    // These are the values compile_settings writes for a switch that is on.
    s.NMEA2000_PEER_TO_PEER = (p.NMEA2000_Options & 1u) ? kSwitchOn : kSwitchOff;
    s.NMEA2000_ID_DEV = number_text(p.NMEA2000_Address);
    s.PROFIBUS_SLAVE_ID_DEV = number_text(p.PROFIBUS_Address);
    s.PROFIBUS_SLAVE_MODULE = p.Module_Per_Frame == 1 ? kSwitchOn : kSwitchOff;
}

void decode_receive(const BankImage& image, BankDecode& d)
{
    using C = ReceiveCol;
    const std::uint32_t n = count(image.param.Receive_Count, "Receive", d);
    FrameList& list = d.project.receive;
    for (std::size_t i = 0; i < n; ++i) {
        const Frame_Record& r = image.receive[i];
        const int row = static_cast<int>(i + 1);
        identifier_problems(r.Frame_ID, true, row, d.problems);
        const FrameIdValues id = receive_frame_id_values(r.Frame_ID);
        list.set_cell(row, C::PGN, std::to_string(id.pgn));
        list.set_cell(row, C::SourceAddress, std::to_string(id.source));
        list.set_cell(row, C::TransportProtocol, tick(r.Flags & kReceiveTransportProtocol));
        list.set_cell(row, C::FastPacket, tick(r.Flags & kReceiveFastPacket));
        // The byte range is given back only under the flags that make compile_receive read it.
        // Other rows leave both cells unset, and compiling them gives 0 and 8 again.
        if (r.Flags & (kReceiveTransportProtocol | kReceiveFastPacket)) {
            list.set_cell(row, C::StartByte, std::to_string(r.Start_Byte));
            list.set_cell(row, C::NumBytes, std::to_string(r.Num_Bytes));
        }
        list.set_cell(row, C::CancelData, tick(r.Flags & kReceiveCancelData));
        list.set_cell(row, C::OnRequest, tick(r.Flags & kReceiveOnRequest));
        // A non-zero time is kept even without the OnRequest flag, because the compiler stores it
        // on unticked rows too.
        if (r.OnReq_Time != 0 || (r.Flags & kReceiveOnRequest)) list.set_cell(row, C::OnReq_Time, number_text(r.OnReq_Time));
    }
}

void decode_transmit(const BankImage& image, BankDecode& d)
{
    using C = TransmitCol;
    const std::uint32_t n = count(image.param.Transmit_Count, "Transmit", d);
    FrameList& list = d.project.transmit;
    for (std::size_t i = 0; i < n; ++i) {
        const Frame_Record& r = image.transmit[i];
        const int row = static_cast<int>(i + 1);
        identifier_problems(r.Frame_ID, false, row, d.problems);
        const FrameIdValues id = transmit_frame_id_values(r.Frame_ID);
        list.set_cell(row, C::Priority, std::to_string(id.priority));
        list.set_cell(row, C::PGN, std::to_string(id.pgn));
        list.set_cell(row, C::SourceAddress, std::to_string(id.source));
        list.set_cell(row, C::OnRequest, tick(r.Flags & kTransmitOnRequest));
        list.set_cell(row, C::DataChange, tick(r.Flags & kTransmitDataChange));
        list.set_cell(row, C::OnTimer, tick(r.Flags & kTransmitOnTimer));
        list.set_cell(row, C::OnTimer_Time, number_text(r.OnTimer_Time));
        // An unusual byte count travels beside the list, paired with its row number from 1. A row
        // without an entry is one of 8 bytes, which is also what the compiler falls back to.
        if (r.Num_Bytes != kFrameBytes) d.project.transmit_num_bytes.emplace_back(row, r.Num_Bytes);
    }
}

} // namespace

std::string number_text(std::uint32_t value)
{
    if (value <= 0x7FFFFFFFu) return std::to_string(value);
    return "0x" + hex_upper(value, 8);
}

BankDecode decompile_bank(std::string_view bytes)
{
    BankDecode d;
    // Stricter than parse_bank, which takes longer input: the length must match exactly. It also
    // means the exception parse_bank throws for short input cannot arise below.
    if (bytes.size() != kBankSize) {
        d.error = "a configuration image has " + std::to_string(kBankSize) + " bytes, this one " +
                  std::to_string(bytes.size());
        return d;
    }
    d.checksum_stored = load_le32(bytes, kChecksumOffset);
    d.checksum_computed = bank_checksum(std::string(bytes));
    d.checksum_ok = d.checksum_stored == d.checksum_computed;
    const BankImage image = parse_bank(bytes);
    decode_settings(image.param, d);
    decode_receive(image, d);
    decode_transmit(image, d);
    layout_problems(image, d.problems);
    d.ok = true;
    return d;
}
