#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The bootloader's answers, read from collected converter output.

// True when the text holds at least two "PR=" and the text right after the
// second one begins with the bootloader's identifier 220559FF.
bool is_in_boot_answer(std::string_view text);

// Four bytes per 220559FF report, in order, into out (reports from other
// identifiers are skipped). True once out.size() bytes are filled; false
// when the reports run out first, or a wanted report is short or not hex.
bool read_answer_bytes(std::string_view text, std::span<std::uint8_t> out);

// True when a 220559FF report carries "O.K." in its characters, before any
// 220559FF report that is short or not hex.
bool write_answer_ok(std::string_view text);
