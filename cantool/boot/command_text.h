#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bootloader command texts and the CAN frames that carry them.

inline constexpr std::uint32_t kDummyId = 0x2FFFFFFF;     // three precede every boot request
inline constexpr std::uint32_t kBootId = 0x220559FF;      // boot request; every bootloader answer
inline constexpr std::uint32_t kDataFrameId = 0x22055000; // + 8·k for the k-th data frame
inline constexpr std::uint32_t kLengthFrameId = 0x220559FE;
inline constexpr const char* kDummyData = "0000000000000000";
inline constexpr const char* kBootRequestData = "032B2D38859D8D06";
inline constexpr const char* kAnswerId = "220559FF";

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

// The frame lines (with CR LF) that carry the first n characters of text:
// data frames 22055000 + 8·k with the packed characters (past the text: '0'),
// then, last, the length frame 220559FE carrying "NNN00000". n is at most 999.
std::vector<std::string> command_frame_lines(std::string_view text, std::size_t n);
// The length frame's text for n: hundreds, tens, units, then "00000".
std::string length_text(std::size_t n);
