#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace devsim {

// One CAN frame as the converter carries it: the identifier in the converter's
// notation (29-bit frames have bit 29 set, e.g. 220559FF) and eight data bytes.
struct CanFrame {
    std::uint32_t id = 0;
    std::array<std::uint8_t, 8> data{};
    bool operator==(const CanFrame&) const = default;
};

constexpr std::uint32_t kBootBitRate = 1000000;
constexpr std::uint32_t kAnswerId = 0x220559FF;
constexpr std::uint32_t kBootRequestId = 0x220559FF;
constexpr std::uint32_t kLengthFrameId = 0x220559FE;
constexpr std::uint32_t kFirstDataFrameId = 0x22055000;
constexpr std::array<std::uint8_t, 8> kBootRequestData{0x03, 0x2B, 0x2D, 0x38, 0x85, 0x9D, 0x8D, 0x06};

// Upper-case hexadecimal, zero-padded to width digits.
std::string hex_upper(std::uint32_t value, int width);

// Exactly text.size() (1..8) upper-case hex digits; lower case is refused
// because the line protocol uses upper case only.
bool parse_hex_upper(std::string_view text, std::uint32_t& value);

// Eight text characters in one frame: two groups of four, each group last
// character first ("01400000" <-> 30 34 31 30 30 30 30 30).
std::array<std::uint8_t, 8> pack_text(std::string_view eight_chars);
std::string unpack_text(const std::array<std::uint8_t, 8>& data);

// The 16 data digits of a frame line or report.
std::string data_digits(const std::array<std::uint8_t, 8>& data);
bool parse_data_digits(std::string_view digits, std::array<std::uint8_t, 8>& data);

// For messages: at most 60 characters of a text in quotes, anything
// unprintable shown as '.', and the full length when it was cut.
std::string printable_excerpt(std::string_view text);

} // namespace devsim
