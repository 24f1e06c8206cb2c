#pragma once
#include <string>
#include <string_view>

// The small text rules every reader of user and file texts shares.

// A blank in the wide sense of every trimmed text: the space, the control
// characters below it, and DEL.
bool is_blank_char(char c);

// `text` without blanks and control characters at either end.
std::string_view trim(std::string_view text);

// Nothing but blanks and control characters (or nothing at all).
bool is_blank(std::string_view text);

// ASCII letters compared without regard to case; other bytes as they are.
bool equals_ignore_case(std::string_view a, std::string_view b);
bool starts_with_ignore_case(std::string_view text, std::string_view prefix);
bool ends_with_ignore_case(std::string_view text, std::string_view suffix);

// ASCII letters upper-cased; other bytes (UTF-8 included) unchanged.
std::string to_upper_ascii(std::string_view text);
