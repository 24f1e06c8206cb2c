/*
 * Converts between a BankImage in memory and its 4096 bytes. Writing and reading use mirrored
 * table routines and one shared list of parameter places, so both directions have to change
 * together. serialise_bank starts from a zeroed buffer, which leaves the reserved areas at zero,
 * and stores the checksum last because it sums bytes written before it.
 */
#include "configurator/generators/bank_image.h"

#include "common/bytes.h"

#include <stdexcept>
#include <utility>

namespace {

// Every named field of the parameter section with its place.
using Field = std::uint32_t Param_Block::*;
// A field added to Param_Block is neither written nor read until it has an entry here. The
// constants at 8, 28, 32 and 176 have none, so parse_bank passes over them.
constexpr std::pair<std::size_t, Field> kParamFields[] = {
    {param_at::Baud_NMEA2000, &Param_Block::Baud_NMEA2000},
    {param_at::Baud_Second, &Param_Block::Baud_Second},
    {param_at::PROFIBUS_Address, &Param_Block::PROFIBUS_Address},
    {param_at::Input_Length, &Param_Block::Input_Length},
    {param_at::Output_Length, &Param_Block::Output_Length},
    {param_at::Module_Per_Frame, &Param_Block::Module_Per_Frame},
    {param_at::NMEA2000_Timeout, &Param_Block::NMEA2000_Timeout},
    {param_at::NMEA2000_Options, &Param_Block::NMEA2000_Options},
    {param_at::NMEA2000_Address, &Param_Block::NMEA2000_Address},
    {param_at::Receive_Count, &Param_Block::Receive_Count},
    {param_at::Transmit_Count, &Param_Block::Transmit_Count},
    {param_at::Receive_Table_Address, &Param_Block::Receive_Table_Address},
    {param_at::Transmit_Table_Address, &Param_Block::Transmit_Table_Address},
};

// The places must match those in put_table. The third transmit record, for example, starts at 1024
// + 32 × 2 = 1088.
void get_table(std::string_view in, std::size_t base, Frame_Table& table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        Frame_Record& r = table[i];
        const std::size_t at = base + kRecordSize * i;
        r.Frame_ID = load_le32(in, at + 0);
        r.Flags = static_cast<std::uint8_t>(in.at(at + 4));
        r.Start_Byte = load_le16(in, at + 6);
        r.Num_Bytes = load_le16(in, at + 8);
        r.Data_Offset = load_le16(in, at + 10);
        r.OnReq_Time = load_le32(in, at + 12);
        r.OnTimer_Time = load_le32(in, at + 16);
    }
}

// `out` must already have its full size, as bytes are placed and not appended. Byte 5 and bytes 20
// to 31 of a record are left as they were.
void put_table(std::string& out, std::size_t base, const Frame_Table& table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Frame_Record& r = table[i];
        const std::size_t at = base + kRecordSize * i;
        store_le32(out, at + 0, r.Frame_ID);
        out[at + 4] = static_cast<char>(r.Flags);
        store_le16(out, at + 6, r.Start_Byte);
        store_le16(out, at + 8, r.Num_Bytes);
        store_le16(out, at + 10, r.Data_Offset);
        store_le32(out, at + 12, r.OnReq_Time);
        store_le32(out, at + 16, r.OnTimer_Time);
    }
}

} // namespace

std::string serialise_bank(const BankImage& image)
{
    std::string out(kBankSize, '\0');
    put_table(out, 0, image.receive);
    put_table(out, kTransmitTableOffset, image.transmit);

    const auto field = [&](std::size_t section_offset, std::uint32_t v) { store_le32(out, kParamOffset + section_offset, v); };
    for (const auto& [at, member] : kParamFields) field(at, image.param.*member);
    // Constants of the section that no project setting changes.
    field(8, 9600);
    field(28, 1000);
    field(32, 100);
    field(176, 100);

    store_le32(out, kChecksumOffset, bank_checksum(out));
    return out;
}

BankImage parse_bank(std::string_view bytes)
{
    // This one test covers the fixed places read below. Longer input is accepted and its tail
    // ignored.
    if (bytes.size() < kBankSize) throw std::out_of_range("fewer bytes than a configuration image");
    BankImage image;
    get_table(bytes, 0, image.receive);
    get_table(bytes, kTransmitTableOffset, image.transmit);
    for (const auto& [at, member] : kParamFields) image.param.*member = load_le32(bytes, kParamOffset + at);
    return image;
}

std::uint32_t bank_checksum(const std::string& bytes)
{
    // The sum cannot overflow: 2044 bytes of at most 255 give 521220. They are added as unsigned,
    // since a signed char would count 0xFF as -1.
    std::uint32_t sum = 0;
    for (std::size_t i = kParamOffset; i < kChecksumOffset && i < bytes.size(); ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    return sum;
}
