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

// When an answer is complete, judged by its content, so that a wait can end
// the moment the last report is in.

// Complete 220559FF reports in the text: a report is complete once its
// identifier, separator and 16 data characters are there, or another "PR="
// follows it.
std::size_t complete_answer_reports(std::string_view text);
// In-boot answer: decided once two reports are complete, or the text right
// after the second "PR=" begins with 220559FF.
bool boot_answer_complete(std::string_view text);
// Write or control answer: its one report is there.
bool write_answer_complete(std::string_view text);
// Read answer of count bytes: exactly its count / 4 reports (rounded up).
bool read_answer_complete(std::string_view text, std::size_t count);
