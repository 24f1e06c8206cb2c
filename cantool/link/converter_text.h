#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/hex_digits.h" // hex_byte, hex_digit_value: the digits of its fields

// The converter's ASCII command set: fixed-width upper-case hex fields, the
// bit-rate table, the frame line and the character packing.

// Bit rate sent for a bit-rate index (0 = "Search Baudrate" and any index
// outside the table send 250000; 1 and 2 send the 5000 and 10000 their names say).
std::uint32_t baud_rate_for_index(int index);
// "BAUDRATE_CAN=" with the rate as 8 hex digits.
std::string baudrate_line(std::uint32_t bits_per_second);

// The six set-up lines, in order, without CR LF.
std::vector<std::string> converter_setup_lines(int index);
std::vector<std::string> converter_setup_lines_at(std::uint32_t bits_per_second);

// One "SEND_PACKET=" line without CR LF (for Send_Frame), and with it: 40 bytes.
std::string frame_text(std::uint32_t identifier, std::string_view data16);
std::string frame_line(std::uint32_t identifier, std::string_view data16);

// Eight text characters t1..t8 as the 16 data digits
// H(t4) H(t3) H(t2) H(t1) H(t8) H(t7) H(t6) H(t5). Shorter texts are
// filled with '0' characters.
std::string pack_chars(std::string_view text8);
// The inverse: 16 hex data digits back to 8 characters; nullopt when the
// field is shorter than 16 or holds a character that is not a hex digit.
std::optional<std::string> unpack_chars(std::string_view data16);

inline constexpr std::uint32_t kMaxLineChars = 599; // a line holds at most this before CR LF
