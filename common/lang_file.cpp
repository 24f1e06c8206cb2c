/*
 * Finds a language file by name, reads it into decoded lines and parses single "STR" lines into an
 * index and its text. The three steps are separate calls that share no state. Lines that do not
 * fit the form yield nothing instead of an error.
 */
#include "common/lang_file.h"

#include "common/atomic_file.h"
#include "common/path_ci.h"
#include "common/text.h"
#include "common/text_decoding.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoteMarker = "/#/";
constexpr std::string_view kPilcrow = "\xC2\xB6"; // U+00B6 in UTF-8
constexpr std::size_t kMaxLangFileBytes = 16u * 1024u * 1024u;

// Accepts 0 to bound - 1 with an optional sign; "-0" counts as 0, other negative numbers are
// refused.
std::optional<int> parse_index(std::string_view text, int bound)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Leaving inside the loop keeps a long run of digits from overflowing `value`.
        if (value > bound) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    if (value >= bound) return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<std::pair<int, std::string>> parse_lang_line(std::string_view raw, int bound)
{
    const std::string_view line = trim(raw);
    if (!line.starts_with("STR")) return std::nullopt;
    const std::size_t eq = line.find('=');
    // The index runs from the fourth character up to the one before "=":
    // that character is the separating blank and never part of the index.
    if (eq == std::string_view::npos || eq < 5) return std::nullopt;
    // For "STR 12 = Open", eq is 7, so the three characters " 12" are taken and trimmed to 12.
    const auto index = parse_index(line.substr(3, eq - 1 - 3), bound);
    if (!index) return std::nullopt;

    std::string_view text = trim(line.substr(eq + 1));
    if (text.empty()) return std::nullopt;
    if (const std::size_t note = text.find(kNoteMarker); note != std::string_view::npos) {
        text = trim(text.substr(0, note));
        if (text.empty()) return std::nullopt;
    }
    // One leading mark is dropped, then the text ends at the next: "¶ Open ¶x" gives " Open ", its
    // blanks kept because no trim follows. A text of marks alone comes back empty but still counts
    // as an entry.
    if (text.starts_with(kPilcrow)) text.remove_prefix(kPilcrow.size());
    if (const std::size_t mark = text.find(kPilcrow); mark != std::string_view::npos)
        text = text.substr(0, mark);
    return std::make_pair(*index, std::string(text));
}

std::optional<std::vector<std::string>> read_lang_file_lines(const fs::path& file)
{
    std::string bytes;
    if (!read_file(file, bytes, kMaxLangFileBytes)) return std::nullopt;
    return split_lines(decode_text_file(bytes));
}

std::optional<fs::path> find_language_file(const std::vector<fs::path>& folders, const std::string& language)
{
    // The name comes from a settings file or a command line: it names a file in a folder, never a path.
    if (language.empty() || language.find_first_of("/\\") != std::string::npos) return std::nullopt;
    // The order of `folders` is the priority. A match that is not a regular file is passed over,
    // and the search goes on in the next folder.
    for (const fs::path& folder : folders) {
        std::error_code ec;
        const auto file = find_entry_ci(folder, language + ".lng");
        if (file && fs::is_regular_file(*file, ec)) return file;
    }
    return std::nullopt;
}
