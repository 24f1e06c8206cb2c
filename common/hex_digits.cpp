/*
 * Turns hexadecimal text into numbers, with one digit reader behind both the byte and the longer
 * form.
 */
#include "common/hex_digits.h"

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::uint8_t> hex_byte(char high, char low)
{
    const int h = hex_digit_value(high);
    const int l = hex_digit_value(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<std::uint8_t>(h * 16 + l);
}

std::optional<std::uint32_t> hex_value(std::string_view digits)
{
    // Eight digits fill the 32 bits; a ninth would push the first one out.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = hex_digit_value(c);
        if (d < 0) return std::nullopt;
        // "1aF" grows as 0x1, 0x1A, 0x1AF.
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}
