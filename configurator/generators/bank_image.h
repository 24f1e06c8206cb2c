#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The configuration image bank.bin as the device reads it: two tables of 32
// frame records, then the parameter section ending in its checksum. Every
// number is unsigned little-endian.

constexpr std::size_t kBankSize = 4096;
constexpr std::size_t kTableRecords = 32;
constexpr std::size_t kRecordSize = 32;
constexpr std::size_t kTransmitTableOffset = 1024;
constexpr std::size_t kParamOffset = 2048;
constexpr std::size_t kChecksumOffset = 4092;
constexpr std::uint32_t kReceiveTableAddress = 0x67800;
constexpr std::uint32_t kTransmitTableAddress = 0x67C00;

// Places of the parameter section's fields, from its start (file offset 2048).
namespace param_at {
constexpr std::size_t Baud_NMEA2000 = 0, Baud_Second = 4, PROFIBUS_Address = 40, Input_Length = 44,
                      Output_Length = 48, Module_Per_Frame = 156, NMEA2000_Timeout = 164, NMEA2000_Options = 168,
                      NMEA2000_Address = 172, Receive_Count = 180, Transmit_Count = 184,
                      Receive_Table_Address = 188, Transmit_Table_Address = 192;
} // namespace param_at

// Flag bits of a receive record.
constexpr std::uint8_t kReceiveTransportProtocol = 0x01;
constexpr std::uint8_t kReceiveCancelData = 0x02;
constexpr std::uint8_t kReceiveOnRequest = 0x04;
constexpr std::uint8_t kReceiveFastPacket = 0x08;
// Flag bits of a transmit record.
constexpr std::uint8_t kTransmitOnRequest = 0x01;
constexpr std::uint8_t kTransmitDataChange = 0x02;
constexpr std::uint8_t kTransmitOnTimer = 0x04;

struct Frame_Record {
    std::uint32_t Frame_ID = 0;
    std::uint8_t Flags = 0;
    std::uint16_t Start_Byte = 0;
    std::uint16_t Num_Bytes = 0;
    std::uint16_t Data_Offset = 0;
    std::uint32_t OnReq_Time = 0;
    std::uint32_t OnTimer_Time = 0;
};

using Frame_Table = std::array<Frame_Record, kTableRecords>;

// The parameter section's named fields; its constants and reserved areas are
// placed by the serialiser.
struct Param_Block {
    std::uint32_t Baud_NMEA2000 = 250000;
    std::uint32_t Baud_Second = 250000;
    std::uint32_t PROFIBUS_Address = 0;
    std::uint32_t Input_Length = 0;
    std::uint32_t Output_Length = 0;
    std::uint32_t Module_Per_Frame = 0;
    std::uint32_t NMEA2000_Timeout = 5000;
    std::uint32_t NMEA2000_Options = 0;
    std::uint32_t NMEA2000_Address = 1;
    std::uint32_t Receive_Count = 0;
    std::uint32_t Transmit_Count = 0;
    std::uint32_t Receive_Table_Address = kReceiveTableAddress;
    std::uint32_t Transmit_Table_Address = kTransmitTableAddress;
};

struct BankImage {
    Frame_Table receive{};
    Frame_Table transmit{};
    Param_Block param{};
};

// The 4096 bytes of the image, checksum included.
std::string serialise_bank(const BankImage& image);

// The records and named fields of an image's 4096 bytes, read at the places
// serialise_bank writes them (the checksum is not looked at). Fewer bytes
// than an image: std::out_of_range.
BankImage parse_bank(std::string_view bytes);

// Byte sum of the parameter section before the checksum (file offsets 2048-4091).
std::uint32_t bank_checksum(const std::string& bytes);
