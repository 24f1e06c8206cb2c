/*
 * Picks an unused name for a copy of an unreadable file, then makes that copy. The name is only
 * checked, not reserved, so the copy itself must still refuse an existing target.
 */
#include "configurator/editors/keep_aside.h"

#include <ctime>

namespace fs = std::filesystem;

fs::path keep_aside_name(const fs::path& file, std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string base = file.filename().string() + ".unreadable-" + stamp;
    fs::path candidate = file.parent_path() / base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken. Two copies
    // within one second get the plain name and "-2".
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
        candidate = file.parent_path() / (base + "-" + std::to_string(n));
    return candidate;
}

bool keep_aside(const fs::path& file, const fs::path& target, std::string& error)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return true;
    if (!fs::copy_file(file, target, fs::copy_options::none, ec)) {
        error = "Cannot keep a copy of \"" + file.string() + "\" as \"" + target.string() + "\": " + ec.message();
        return false;
    }
    return true;
}
