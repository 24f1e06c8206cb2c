/*
 * Finds files and folders by name whatever their case. The path resolver passes each component
 * through the folder lookup, and the existence check wraps that same lookup. A folder that cannot
 * be listed counts as one without a match.
 */
#include "common/path_ci.h"

namespace fs = std::filesystem;

std::optional<fs::path> find_entry_ci(const fs::path& folder, std::string_view name)
{
    std::error_code ec;
    if (fs::exists(folder / fs::path(std::string(name)), ec)) return folder / fs::path(std::string(name));
    fs::directory_iterator it(folder, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        if (equals_ignore_case(entry, name)) return it->path();
    }
    return std::nullopt;
}

fs::path resolve_ci(const fs::path& base, const fs::path& relative)
{
    fs::path current = base;
    bool found_so_far = true;
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (found_so_far) {
            if (auto hit = find_entry_ci(current, name)) {
                current = *hit;
                continue;
            }
            // After the first miss the remaining components are appended without a search: with
            // "a/B/c" and no "B" in "a", the result ends in "B/c" as written.
            found_so_far = false;
        }
        current /= part;
    }
    return current;
}

bool exists_ci(const fs::path& folder, std::string_view name)
{
    return find_entry_ci(folder, name).has_value();
}
