/*
 * Finds the executable's folder through the /proc/self/exe link, or uses the current folder when
 * that fails.
 */
#include "configurator/app/program_folder.h"

#include <system_error>

std::filesystem::path program_folder()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self.parent_path();
    return std::filesystem::current_path(ec);
}
