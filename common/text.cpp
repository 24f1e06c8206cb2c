/*
 * Trims and compares text byte by byte, folding only the ASCII letters, so the result does not
 * depend on the locale and UTF-8 sequences pass through intact. The prefix and suffix tests cut
 * out a piece of the right length and hand it to the equality test.
 */
#include "common/text.h"

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool is_blank_char(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would count as blanks without this
    // cast.
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7F;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank_char(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_char(text.back())) text.remove_suffix(1);
    return text;
}

bool is_blank(std::string_view text)
{
    return trim(text).empty();
}

bool equals_ignore_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool starts_with_ignore_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ignore_case(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && equals_ignore_case(text.substr(text.size() - suffix.size()), suffix);
}

std::string to_upper_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}
