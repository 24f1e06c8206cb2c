#include "common/text_to_number.h"

#include <optional>

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> parse_hex(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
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
        if (value > 2147483648LL) return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> Try_Text_To_Number(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::string_view rest = text.substr(pos);

    std::string_view hex_body;
    bool is_hex = false;
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        hex_body = rest.substr(2);
        is_hex = true;
    } else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) {
        hex_body = rest.substr(1);
        is_hex = true;
    }

    if (is_hex) {
        const auto pattern = parse_hex(hex_body);
        if (!pattern) return std::nullopt;
        const std::uint32_t bits = negative ? (0u - *pattern) : *pattern;
        return static_cast<std::int32_t>(bits);
    }

    const auto magnitude = parse_decimal(rest);
    if (!magnitude) return std::nullopt;
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t Text_To_Number(std::string_view text, std::int32_t default_value)
{
    return Try_Text_To_Number(text).value_or(default_value);
}
