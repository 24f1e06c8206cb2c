#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The one reading of hexadecimal digits, for the converter's fields, the
// number texts of the windows and the files that carry hex.

// 0..15 for 0-9, a-f, A-F; -1 for any other character.
int hex_digit_value(char c);
// Two hex digits as a byte; nothing when either is not a hex digit.
std::optional<std::uint8_t> hex_byte(char high, char low);
// 1 to 8 hex digits as their value; nothing for an empty text, a longer one
// or any character that is not a hex digit.
std::optional<std::uint32_t> hex_value(std::string_view digits);
