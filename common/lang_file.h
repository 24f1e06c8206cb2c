#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The language files `<language>.lng`, read the same way by the configurator
// (its whole string table) and by the update tool (its own entries).

// One entry line: "STR", the index, one blank, "=", the text. Nothing for a
// line that must be ignored: no "STR" at its start, no index below `bound`,
// or no text. "/#/" starts a note; a text wrapped in "¶" keeps its blanks.
std::optional<std::pair<int, std::string>> parse_lang_line(std::string_view line, int bound);

// The lines of a language file, decoded to UTF-8 (see text_decoding.h);
// nothing when the file cannot be read or is larger than any language file.
std::optional<std::vector<std::string>> read_lang_file_lines(const std::filesystem::path& file);

// `<language>.lng` from the first of `folders` that holds it, found whatever
// its case; nothing when none does or the name is not a plain file name.
std::optional<std::filesystem::path> find_language_file(const std::vector<std::filesystem::path>& folders,
                                                        const std::string& language);
