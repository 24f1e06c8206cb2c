#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "configurator/lang/txt.h"

// The numbered string table: every text the configurator shows. Built-in
// English defaults, overridden entry by entry from a language file.
class LangTable {
public:
    // 0-1099 as the product has always had them; 1100-1299 for the
    // texts the update and configurator windows have gained since.
    static constexpr int kLangCount = 1300;

    LangTable() = default; // empty until Default_Lang_Table

    // Clears the table and fills the built-in defaults (kLangCount entries).
    void Default_Lang_Table();

    // Applies a language file to the current table. Lines that break the
    // rules are skipped; a file that cannot be read changes nothing.
    // Returns false when the file could not be read at all.
    bool Load_Lang_File(const std::filesystem::path& file);

    // Entry `index` (UTF-8); an index outside the table gives an empty text.
    const std::string& text(int index) const;
    const std::string& text(Txt entry) const { return text(index_of(entry)); }

    int Lang_Count() const { return static_cast<int>(entries_.size()); }

    // Applies the lines of an already decoded language text.
    void apply_lines(const std::vector<std::string>& lines);

private:
    std::vector<std::string> entries_;
};

// Defaults, then <language>.lng from `language_folder` (found ignoring case);
// without that file `language` becomes "English" and English.lng, if
// present, corrects the defaults.
void Load_Language(LangTable& table, std::string& language,
                   const std::filesystem::path& language_folder);
// The same over several folders: each file is taken from the first folder
// that holds it (the workspace's LANGUAGE before the shipped one).
void Load_Language(LangTable& table, std::string& language,
                   const std::vector<std::filesystem::path>& language_folders);
