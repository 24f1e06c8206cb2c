#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The device's memory as the bootloader exposes it, and the small records
// the tool writes into it. One place for every address and layout.
namespace device_map {

inline constexpr std::uint32_t Firmware_Address = 0x8000;         // section 0
inline constexpr std::uint32_t Project_Address = 0x67800;         // section 1: the configuration image
inline constexpr std::uint32_t Section2_Address = 0x50000;
inline constexpr std::uint32_t Section3_Address = 0x58000;
inline constexpr std::uint32_t Protection_Address = 0x78000;      // 4 bytes, most significant first
inline constexpr std::uint32_t Mac_Address = 0x78004;             // 6 bytes
inline constexpr std::uint32_t Firmware_Record_Address = 0x78100; // 12 bytes, see FirmwareRecord

inline constexpr std::size_t Block_Size = 64;           // bytes per transfer command
inline constexpr std::size_t Internal_Read_Size = 16;   // bytes of a protection, MAC or header read
inline constexpr std::size_t Config_Size = 4096;        // the configuration image bank.bin
inline constexpr std::size_t Config_Param_Offset = 2048;    // its parameter section
inline constexpr std::size_t Config_Checksum_Offset = 4092; // byte sum of 2048..4091, LSB first

} // namespace device_map

// First address of section 0–3; nothing for another section.
std::optional<std::uint32_t> section_address(int section);

// The bytes a block transfer of `size` bytes covers: whole blocks, and one
// more past an image that ends on a block boundary (an empty one too), as
// the bootloader's end test runs.
std::size_t transfer_span(std::size_t size);

// Empty when an image of `size` bytes may be written into `section`;
// otherwise why not. An image must not be empty, and everything its
// transfer covers must stay inside the section's area (the firmware ends
// where the configuration begins, the configuration before the protection
// word).
std::string image_refusal(int section, std::size_t size);

// Protection word as the device keeps it: most significant byte first.
std::array<std::uint8_t, 4> protection_word_bytes(std::uint32_t word);
std::uint32_t protection_word_of(std::span<const std::uint8_t> bytes);

// The firmware record at 0x78100: first address, end address (first +
// image size) and the byte sum of the image.
struct FirmwareRecord {
    std::uint32_t first = 0, end = 0, byte_sum = 0;
};
std::array<std::uint8_t, 12> encode_firmware_record(const FirmwareRecord& record);
std::uint32_t byte_sum(std::span<const std::uint8_t> bytes);

// The project header: the first 16 bytes of the project area as the manual
// window's project buttons read them: CAN 0 and CAN 1 bit rates, board id, a
// zero word.
struct ProjectHeader {
    std::uint32_t can0 = 0, can1 = 0, board_id = 0;
};
std::array<std::uint8_t, 16> encode_project_header(const ProjectHeader& header);
ProjectHeader decode_project_header(std::span<const std::uint8_t> bytes); // at least 12 bytes

// The configuration image's own check: the byte sum of its parameter
// section before the checksum, against the value stored at 4092.
struct ConfigChecksum {
    std::uint32_t stored = 0, computed = 0;
    bool holds() const { return stored == computed; }
};
std::optional<ConfigChecksum> config_checksum(std::span<const std::uint8_t> image); // nothing when short
