#include "configurator/lang/lang_table.h"

#include "common/atomic_file.h"
#include "common/path_ci.h"
#include "common/text.h"
#include "configurator/lang/lang_defaults.h"
#include "configurator/lang/text_decoding.h"

#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNoteMarker = "/#/";
constexpr std::string_view kPilcrow = "\xC2\xB6"; // U+00B6 in UTF-8
constexpr std::size_t kMaxLangFileBytes = 16u * 1024u * 1024u;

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
        if (value > bound) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    if (value >= bound) return std::nullopt;
    return static_cast<int>(value);
}

// The text of one entry line, or nothing when the line must be ignored.
std::optional<std::pair<int, std::string>> parse_entry(std::string_view raw, int bound)
{
    const std::string_view line = trim(raw);
    if (!line.starts_with("STR")) return std::nullopt;
    const std::size_t eq = line.find('=');
    // The index runs from the fourth character up to the one before "=":
    // that character is the separating blank and never part of the index.
    if (eq == std::string_view::npos || eq < 5) return std::nullopt;
    const auto index = parse_index(line.substr(3, eq - 1 - 3), bound);
    if (!index) return std::nullopt;

    std::string_view text = trim(line.substr(eq + 1));
    if (text.empty()) return std::nullopt;
    if (const std::size_t note = text.find(kNoteMarker); note != std::string_view::npos) {
        text = trim(text.substr(0, note));
        if (text.empty()) return std::nullopt;
    }
    if (text.starts_with(kPilcrow)) text.remove_prefix(kPilcrow.size());
    if (const std::size_t mark = text.find(kPilcrow); mark != std::string_view::npos)
        text = text.substr(0, mark);
    return std::make_pair(*index, std::string(text));
}

} // namespace

void LangTable::Default_Lang_Table()
{
    entries_.assign(kLangCount, " ");
    for (const LangDefault& d : built_in_english()) entries_[static_cast<std::size_t>(d.index)] = d.text;
}

const std::string& LangTable::text(int index) const
{
    static const std::string empty;
    if (index < 0 || index >= Lang_Count()) return empty;
    return entries_[static_cast<std::size_t>(index)];
}

void LangTable::apply_lines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (auto entry = parse_entry(line, Lang_Count()))
            entries_[static_cast<std::size_t>(entry->first)] = std::move(entry->second);
    }
}

bool LangTable::Load_Lang_File(const fs::path& file)
{
    std::string bytes;
    if (!read_file(file, bytes, kMaxLangFileBytes)) return false;
    apply_lines(split_lines(decode_text_file(bytes)));
    return true;
}

void Load_Language(LangTable& table, std::string& language, const fs::path& language_folder)
{
    Load_Language(table, language, std::vector<fs::path>{language_folder});
}

void Load_Language(LangTable& table, std::string& language, const std::vector<fs::path>& language_folders)
{
    const auto first_file = [&](const std::string& name) -> std::optional<fs::path> {
        for (const fs::path& folder : language_folders) {
            std::error_code ec;
            const auto file = find_entry_ci(folder, name);
            if (file && fs::is_regular_file(*file, ec)) return file;
        }
        return std::nullopt;
    };
    table.Default_Lang_Table();
    // The name comes from the settings file: it names a file in the folder, never a path.
    const bool plain_name = language.find_first_of("/\\") == std::string::npos;
    if (const auto file = plain_name ? first_file(language + ".lng") : std::nullopt) {
        table.Load_Lang_File(*file);
        return;
    }
    language = "English";
    if (const auto english = first_file("English.lng")) table.Load_Lang_File(*english);
}
