/*
 * Gathers language file names from one or several folders into a sorted list, divides a list into
 * pages of slots, and finds the picture for a name. Names and extensions are compared through one
 * helper that folds ASCII letters only, so the result does not depend on the process locale. A
 * folder that cannot be opened counts as an empty one.
 */
#include "configurator/shell/language_list.h"

#include "common/path_ci.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Only A to Z are folded. The bytes of an accented UTF-8 letter pass unchanged, so two names that
// differ in the case of such a letter count as different.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool offered(const fs::directory_entry& entry)
{
    std::error_code ec;
    // symlink_status describes the entry itself, not the target, so a link to a regular file has
    // the type symlink and is left out.
    const fs::file_status st = entry.symlink_status(ec);
    if (ec || st.type() != fs::file_type::regular) return false;
    const auto perms = st.permissions();
    return (perms & fs::perms::owner_read) != fs::perms::none && (perms & fs::perms::owner_write) != fs::perms::none;
}

// Case-blind order; names that differ only in case keep a fixed order.
void sort_names(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
}

} // namespace

std::vector<std::string> list_language_files(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return names;
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        // The length test comes first: it keeps the start given to substr in range, and it drops a
        // file called just ".lng", whose language name would be empty.
        if (name.size() <= 4 || lower(name.substr(name.size() - 4)) != ".lng") continue;
        if (offered(entry)) names.push_back(name);
    }
    sort_names(names);
    return names;
}

std::vector<std::string> list_language_files(const std::vector<fs::path>& folders)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const fs::path& folder : folders) {
        std::vector<std::string> here = list_language_files(folder);
        // The insert succeeds only for the first spelling met, which is how an earlier folder
        // wins: "Italiano.lng" there hides "italiano.LNG" in a later one.
        for (std::string& name : here)
            if (seen.insert(lower(name)).second) names.push_back(std::move(name));
    }
    // Each folder's names arrive sorted, but joined one after the other they are not.
    sort_names(names);
    return names;
}

std::string language_name(const std::string& file_name)
{
    return file_name.size() >= 4 ? file_name.substr(0, file_name.size() - 4) : std::string();
}

std::optional<std::string> standard_texts_locale(const std::string& language)
{
    struct Known {
        const char* language;
        const char* locale;
    };
    static constexpr Known kShipped[] = {{"English", "en"}, {"Italiano", "it"}};
    for (const Known& k : kShipped)
        if (lower(language) == lower(k.language)) return std::string(k.locale);
    return std::nullopt;
}

LangPage lang_page(int count, int num_page)
{
    LangPage page;
    // Rounds up: 13 names give (13 + 5) / 6 = 3 pages, 12 give 2, and none gives 0. num_page
    // itself counts from 1.
    page.pages = (count + Lang_Slots - 1) / Lang_Slots;
    page.first = (num_page - 1) * Lang_Slots;
    // On page 3 of 13 names, first is 12 and one slot is filled. A page past the end gives 0
    // rather than a negative count.
    page.filled = std::clamp(count - page.first, 0, Lang_Slots);
    page.prev_visible = num_page != 1;
    // Below the last page only: with no language at all there is nowhere to go.
    page.next_visible = num_page < page.pages;
    return page;
}

std::optional<fs::path> flag_picture(const std::vector<fs::path>& folders, const std::string& name)
{
    // The file name is the outer loop, so a language's own picture in the last folder still comes
    // before a default picture in the first.
    for (const std::string& file : {name + ".bmp", std::string("DefaultFlag.bmp")}) {
        for (const fs::path& folder : folders) {
            if (const auto found = find_entry_ci(folder, file)) {
                std::error_code ec;
                // A folder that bears the picture's name is passed over and the search goes on.
                if (fs::is_regular_file(*found, ec)) return found;
            }
        }
    }
    return std::nullopt;
}
