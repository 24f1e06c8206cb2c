#include "configurator/update/boot_can_command.h"

#include "configurator/generators/bank_compiler.h"

std::vector<std::string> boot_can_arguments(const BootCanChoice& c, const std::filesystem::path& Path_Master,
                                            const std::filesystem::path& Proj_Path)
{
    std::vector<std::string> items{
        c.port,
        std::to_string(c.baud_index),
        c.firmware ? "FW" : "NO",
        c.read_firmware ? "FR" : "NO",
        c.configuration ? "PW" : "NO",
        c.read_configuration ? "PR" : "NO",
        (Path_Master / "sim40918.sim").string(),
        // The very file Update Device has just written, whatever the case of its folder.
        bank_path(Proj_Path).string(),
    };
    if (!c.pace.empty() && c.pace != "described") {
        items.push_back("--pace");
        items.push_back(c.pace);
    }
    return items;
}

std::optional<int> pace_microseconds(const std::string& typed)
{
    if (typed.empty() || typed.size() > 6) return std::nullopt;
    int value = 0;
    for (const char ch : typed) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (value > Max_Pace_Microseconds) return std::nullopt;
    return value;
}

std::string boot_can_command_text(const std::vector<std::string>& arguments)
{
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) text += ' ';
        if (i == 6 || i == 7) text += '"' + arguments[i] + '"';
        else text += arguments[i];
    }
    return text;
}

std::filesystem::path boot_can_program(const std::filesystem::path& Path_Exe)
{
#ifdef _WIN32
    return Path_Exe / "CAN_40918_Update.exe";
#else
    return Path_Exe / "CAN_40918_Update";
#endif
}
