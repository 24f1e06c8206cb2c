/*
 * Turns the bytes of a text file into UTF-8 and cuts text into lines. The byte-order mark picks
 * one of three decoders, and these pass code points to one shared encoder, which also replaces
 * values that are not valid characters. Malformed input therefore costs a replacement character at
 * its place, and decoding goes on behind it.
 */
#include "common/text_decoding.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 0x80..0x9F; the five undefined positions map as the
// Windows conversion does, to the C1 control of the same value.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void append_utf8(std::string& out, char32_t cp)
{
    // Surrogates and values above U+10FFFF have no UTF-8 form. The decoders rely on this check and
    // pass such values on unchecked.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes carry 5 and 6 bits: U+00E9 becomes 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string from_cp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F need the table; from 0xA0 up the byte equals its code point, so 0xB6
        // is U+00B6.
        if (b < 0x80) out += c;
        else if (b < 0xA0) append_utf8(out, kCp1252High[b - 0x80]);
        else append_utf8(out, b);
    }
    return out;
}

// Re-encodes UTF-8, replacing every malformed sequence.
std::string from_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) { out += static_cast<char>(b); ++i; continue; }
        // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would exceed U+10FFFF,
        // so they fall through to the replacement like a stray continuation byte.
        if (b >= 0xC2 && b <= 0xDF) { extra = 1; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { extra = 2; cp = b & 0x0F; }
        else if (b >= 0xF0 && b <= 0xF4) { extra = 3; cp = b & 0x07; }
        else { append_utf8(out, kReplacement); ++i; continue; }
        // i + extra is the index of the last byte of the sequence; it must lie inside the text
        // before the loop below reads it.
        if (i + static_cast<std::size_t>(extra) >= bytes.size()) {
            append_utf8(out, kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((cb & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cb & 0x3F);
        }
        // Three bytes must encode at least U+0800 and four at least U+10000; 0xE0 0x80 0x80 would
        // otherwise pass as a NUL. Two-byte forms are already covered by the lead byte range.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (!ok || overlong) {
            append_utf8(out, kReplacement);
            // Only the lead byte is skipped, so a valid character right after it survives: 0xE2
            // 0x41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        append_utf8(out, cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string from_utf16(std::string_view bytes, bool little_endian)
{
    std::string out;
    out.reserve(bytes.size());
    auto unit_at = [&](std::size_t i) -> char32_t {
        const auto lo = static_cast<unsigned char>(bytes[little_endian ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[little_endian ? i + 1 : i]);
        return static_cast<char32_t>(lo | (hi << 8));
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char32_t unit = unit_at(i);
        i += 2;
        // A high surrogate joins only with a low one directly after it: 0xD83D 0xDE00 gives
        // 0x10000 + 0xF400 + 0x200 = U+1F600. Otherwise the second unit is not consumed and is
        // read again by itself.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
            const char32_t low = unit_at(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        append_utf8(out, unit); // a lone surrogate becomes U+FFFD there
    }
    // An odd byte count leaves half a unit at the end.
    if (i < bytes.size()) append_utf8(out, kReplacement);
    return out;
}

} // namespace

std::string decode_text_file(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF")) return from_utf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return from_utf16(bytes.substr(2), true);
    if (bytes.starts_with("\xFE\xFF")) return from_utf16(bytes.substr(2), false);
    return from_cp1252(bytes);
}

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is one break; without this step it would add an empty line after each line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // A break at the very end adds no empty last line, while empty lines in between are kept:
    // "a\n\nb\n" gives "a", "" and "b".
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}
