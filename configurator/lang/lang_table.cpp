/*
 * Builds the string table in layers: blanks, built-in English, then the lines of a language file,
 * so an entry the file lacks keeps its English text. Index limits follow the table's current size,
 * so the defaults must be filled before lines are applied.
 */
#include "configurator/lang/lang_table.h"

#include "common/lang_file.h"
#include "configurator/lang/lang_defaults.h"

namespace fs = std::filesystem;

void LangTable::Default_Lang_Table()
{
    // Overwriting every entry also drops the texts of a language loaded earlier.
    entries_.assign(kLangCount, " ");
    for (const LangDefault& d : built_in_english()) entries_[static_cast<std::size_t>(d.index)] = d.text;
}

const std::string& LangTable::text(int index) const
{
    // Static, because the caller receives a reference that must outlive this call.
    static const std::string empty;
    if (index < 0 || index >= Lang_Count()) return empty;
    return entries_[static_cast<std::size_t>(index)];
}

void LangTable::apply_lines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        // When two lines give the same index, the later one wins.
        if (auto entry = parse_lang_line(line, Lang_Count()))
            entries_[static_cast<std::size_t>(entry->first)] = std::move(entry->second);
    }
}

bool LangTable::Load_Lang_File(const fs::path& file)
{
    const auto lines = read_lang_file_lines(file);
    if (!lines) return false;
    apply_lines(*lines);
    return true;
}

void Load_Language(LangTable& table, std::string& language, const fs::path& language_folder)
{
    Load_Language(table, language, std::vector<fs::path>{language_folder});
}

void Load_Language(LangTable& table, std::string& language, const std::vector<fs::path>& language_folders)
{
    table.Default_Lang_Table();
    if (const auto file = find_language_file(language_folders, language)) {
        table.Load_Lang_File(*file);
        return;
    }
    language = "English";
    if (const auto english = find_language_file(language_folders, "English")) table.Load_Lang_File(*english);
}
