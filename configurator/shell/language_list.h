#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The language files offered in the options window: every "*.lng" entry of
// the folder (extension in any case) that is a plain file open to change,
// sorted without regard to case. On a file system with POSIX modes that
// means: a regular file, not a symbolic link, whose owner may read and write
// it. A file whose owner write bit is clear counts as read-only and is left
// out, as a read-only file is elsewhere; the mode bits decide, not the
// caller's rights, so the rule holds for root too.
std::vector<std::string> list_language_files(const std::filesystem::path& folder);
// The same over several folders (the workspace's LANGUAGE, then the shipped
// one): a name offered by an earlier folder hides the same name, in any
// case, further on.
std::vector<std::string> list_language_files(const std::vector<std::filesystem::path>& folders);

// The language name of a listed file: its name less the last four characters.
std::string language_name(const std::string& file_name);

// The locale of Qt's own texts (the standard buttons Yes, No, OK, Cancel)
// for a shipped language: "Italiano" -> "it", "English" -> "en", without
// regard to case. Nothing for another language, which keeps English buttons.
std::optional<std::string> standard_texts_locale(const std::string& language);

// One page of six language slots.
struct LangPage {
    int pages = 0;        // (count + 5) / 6
    int first = 0;        // index in the list of the page's first slot
    int filled = 0;       // visible slots, 0 to 6
    bool prev_visible = false;
    bool next_visible = false;
};
inline constexpr int Lang_Slots = 6;
LangPage lang_page(int count, int num_page);

// The flag picture of a language: <name>.bmp, else DefaultFlag.bmp, else
// none; each from the first of the folders that holds it.
std::optional<std::filesystem::path> flag_picture(const std::vector<std::filesystem::path>& folders,
                                                  const std::string& name);
inline std::optional<std::filesystem::path> flag_picture(const std::filesystem::path& folder, const std::string& name)
{
    return flag_picture(std::vector<std::filesystem::path>{folder}, name);
}
