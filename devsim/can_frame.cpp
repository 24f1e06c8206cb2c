/*
 * Converts identifiers, data bytes and command texts between their binary and printable forms.
 * pack_text and unpack_text use the same index table, which is its own inverse, so one undoes the
 * other for eight characters. The two parsers write their result only on success; a caller's old
 * value survives a refused text.
 */
#include "devsim/can_frame.h"

#include "common/hex_digits.h"

namespace devsim {

namespace {
// Position in the frame of text character i (0-based).
constexpr std::size_t kPackedIndex[8] = {3, 2, 1, 0, 7, 6, 5, 4};
} // namespace

std::string hex_upper(std::uint32_t value, int width)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(width), '0');
    // Digits are filled in from the right and stop at the width, so a value too large loses its
    // upper digits: 1234 at width 2 gives "34".
    for (int i = width - 1; i >= 0 && value != 0; --i) {
        out[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return out;
}

bool parse_hex_upper(std::string_view text, std::uint32_t& value)
{
    // The converter's fields are upper case: a lower-case digit is refused.
    for (char c : text)
        if (c >= 'a' && c <= 'f') return false;
    const auto v = ::hex_value(text);
    if (v) value = *v;
    return v.has_value();
}

std::array<std::uint8_t, 8> pack_text(std::string_view eight_chars)
{
    std::array<std::uint8_t, 8> data{};
    for (std::size_t i = 0; i < 8; ++i) {
        // A text shorter than eight characters is filled up with '0'; anything after the eighth is
        // dropped.
        const char c = i < eight_chars.size() ? eight_chars[i] : '0';
        data[kPackedIndex[i]] = static_cast<std::uint8_t>(c);
    }
    return data;
}

std::string unpack_text(const std::array<std::uint8_t, 8>& data)
{
    std::string text(8, '\0');
    for (std::size_t i = 0; i < 8; ++i) text[i] = static_cast<char>(data[kPackedIndex[i]]);
    return text;
}

std::string data_digits(const std::array<std::uint8_t, 8>& data)
{
    std::string out;
    out.reserve(16);
    for (std::uint8_t b : data) out += hex_upper(b, 2);
    return out;
}

bool parse_data_digits(std::string_view digits, std::array<std::uint8_t, 8>& data)
{
    if (digits.size() != 16) return false;
    std::array<std::uint8_t, 8> parsed{};
    for (std::size_t i = 0; i < 8; ++i) {
        std::uint32_t v = 0;
        if (!parse_hex_upper(digits.substr(2 * i, 2), v)) return false;
        parsed[i] = static_cast<std::uint8_t>(v);
    }
    data = parsed;
    return true;
}

std::string printable_excerpt(std::string_view line)
{
    constexpr std::size_t kShown = 60;
    std::string out = "\"";
    // Bytes from 80 up become '.' whether char is signed or not: as negative values they fail the
    // first test, otherwise the second.
    for (char c : line.substr(0, kShown)) out += (c >= 0x20 && c < 0x7F) ? c : '.';
    out += '"';
    if (line.size() > kShown) out += "... (" + std::to_string(line.size()) + " characters)";
    return out;
}

} // namespace devsim
