#include "configurator/update/port_list.h"

#include <algorithm>
#include <filesystem>

std::vector<std::string> list_serial_ports()
{
    // Serial devices the kernel registered with a driver behind them.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", ec)) {
        if (!std::filesystem::exists(entry.path() / "device", ec)) continue;
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
