#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cantool/can/can_frame.h"

// Bootloader command texts and the CAN frames that carry them.

// 29-bit identifiers (the converter writes them with bit 29 set: 220559FF).
inline constexpr std::uint32_t kDummyId = 0x0FFFFFFF;     // three precede every boot request
inline constexpr std::uint32_t kBootId = 0x020559FF;      // boot request; every bootloader answer
inline constexpr std::uint32_t kDataFrameId = 0x02055000; // + 8·k for the k-th data frame
inline constexpr std::uint32_t kLengthFrameId = 0x020559FE;
inline constexpr std::array<std::uint8_t, 8> kBootRequestData = {0x03, 0x2B, 0x2D, 0x38, 0x85, 0x9D, 0x8D, 0x06};

// Command codes.
enum : std::uint8_t {
    kCmdWriteMemory = 0x02,
    kCmdReadMemory = 0x03,
    kCmdWriteInternal = 0x0B,
    kCmdGoToApplication = 0x41,
    kCmdInBootQuery = 0x50,
};

inline constexpr std::size_t kBuffSerSize = 321;

// The 14-character read or control text: type (2), address (6), code (2), count (4).
std::string read_command_text(std::uint8_t type, std::uint32_t address, std::uint8_t code,
                              std::uint16_t count);
// The write text: the 14 characters, each data byte as 2 digits, then the
// exclusive-or of the data bytes: 2·count + 16 characters.
std::string write_command_text(std::uint8_t type, std::uint32_t address, std::uint8_t code,
                               std::span<const std::uint8_t> data);

// Eight characters t1..t8 in a frame's data bytes, in the bootloader's
// order t4 t3 t2 t1 t8 t7 t6 t5; shorter texts are filled with '0'.
std::array<std::uint8_t, 8> pack_frame_chars(std::string_view text8);
// The inverse: the eight characters a frame carries.
std::string frame_chars(const CanFrame& frame);
// A frame of the bootloader protocol.
CanFrame boot_frame(std::uint32_t id, std::string_view text8);

// The frames that carry the first n characters of text: data frames
// 22055000 + 8·k with the packed characters (past the text: '0'), then,
// last, the length frame 220559FE carrying "NNN00000". n is at most 999.
std::vector<CanFrame> command_frames(std::string_view text, std::size_t n);
// The same frames as the converter's lines (with CR LF).
std::vector<std::string> command_frame_lines(std::string_view text, std::size_t n);
// The length frame's text for n: hundreds, tens, units, then "00000".
std::string length_text(std::size_t n);
