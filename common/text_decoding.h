#pragma once
#include <string>
#include <string_view>
#include <vector>

// Language files come from translators' editors in any encoding: a byte-order
// mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one the bytes are
// Windows-1252, the usual Western 8-bit code page (0xB6 is the pilcrow).
// The result is UTF-8; undecodable input becomes U+FFFD, never an error.
std::string decode_text_file(std::string_view bytes);

// Splits at CR LF, LF or CR.
std::vector<std::string> split_lines(std::string_view text);
