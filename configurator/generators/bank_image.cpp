#include "configurator/generators/bank_image.h"

#include "common/bytes.h"

namespace {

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

    const Param_Block& p = image.param;
    const auto field = [&](std::size_t section_offset, std::uint32_t v) { store_le32(out, kParamOffset + section_offset, v); };
    field(0, p.Baud_NMEA2000);
    field(4, p.Baud_Second);
    field(8, 9600);
    field(28, 1000);
    field(32, 100);
    field(40, p.PROFIBUS_Address);
    field(44, p.Input_Length);
    field(48, p.Output_Length);
    field(156, p.Module_Per_Frame);
    field(164, p.NMEA2000_Timeout);
    field(168, p.NMEA2000_Options);
    field(172, p.NMEA2000_Address);
    field(176, 100);
    field(180, p.Receive_Count);
    field(184, p.Transmit_Count);
    field(188, p.Receive_Table_Address);
    field(192, p.Transmit_Table_Address);

    store_le32(out, kChecksumOffset, bank_checksum(out));
    return out;
}

std::uint32_t bank_checksum(const std::string& bytes)
{
    std::uint32_t sum = 0;
    for (std::size_t i = kParamOffset; i < kChecksumOffset && i < bytes.size(); ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    return sum;
}
