/*
 * Reads whole numbers from user text in two stages: a splitter takes off blanks, sign and hex
 * prefix, then a hex or decimal parser reads the digits. The shape test uses the same splitter but
 * ignores size, so "99999999999" has the shape of a number and still gives no value.
 */
#include "common/text_to_number.h"

#include "common/hex_digits.h"

#include <optional>

namespace {

std::optional<std::uint32_t> parse_hex(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = hex_digit_value(c);
        if (d < 0) return std::nullopt;
        // Leading zeros do not count, so "$000000001" is read as 1. With at most eight significant
        // digits the shift below never drops a set bit.
        if (significant > 0 || d != 0) ++significant;
        if (significant > 8) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

// Magnitude of a decimal text, refused once it cannot fit a signed 32-bit value.
std::optional<std::int64_t> parse_decimal(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is one above INT32_MAX so that "-2147483648" gets through; the caller refuses
        // the same magnitude without the minus. Testing at every digit also keeps long texts from
        // overflowing the 64-bit value.
        if (value > 2147483648LL) return std::nullopt;
    }
    return value;
}

// A text cut into its parts: blanks and sign skipped, the hex prefix recognised.
struct NumberParts {
    bool negative = false;
    bool is_hex = false;
    std::string_view digits;
};

NumberParts split_number(std::string_view text)
{
    NumberParts parts;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        parts.negative = text[pos] == '-';
        ++pos;
    }
    const std::string_view rest = text.substr(pos);
    parts.is_hex = true;
    // A prefix with nothing behind it leaves the digits empty, which both the parser and the shape
    // test refuse.
    if (rest.starts_with("0x") || rest.starts_with("0X")) parts.digits = rest.substr(2);
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) parts.digits = rest.substr(1);
    else {
        parts.is_hex = false;
        parts.digits = rest;
    }
    return parts;
}

} // namespace

std::optional<std::int32_t> Try_Text_To_Number(std::string_view text)
{
    const NumberParts parts = split_number(text);
    if (parts.is_hex) {
        const auto pattern = parse_hex(parts.digits);
        if (!pattern) return std::nullopt;
        // Negation is done unsigned, where it wraps: "-$1" becomes 0xFFFFFFFF and is returned as
        // -1.
        const std::uint32_t bits = parts.negative ? (0u - *pattern) : *pattern;
        return static_cast<std::int32_t>(bits);
    }

    const auto magnitude = parse_decimal(parts.digits);
    if (!magnitude) return std::nullopt;
    const std::int64_t value = parts.negative ? -*magnitude : *magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool Has_Number_Shape(std::string_view text)
{
    const NumberParts parts = split_number(text);
    if (parts.digits.empty()) return false;
    for (char c : parts.digits)
        if (parts.is_hex ? hex_digit_value(c) < 0 : (c < '0' || c > '9')) return false;
    return true;
}

std::int32_t Text_To_Number(std::string_view text, std::int32_t default_value)
{
    return Try_Text_To_Number(text).value_or(default_value);
}
