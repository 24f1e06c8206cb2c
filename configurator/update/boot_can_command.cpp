/*
 * Turns the choices of the CAN update window into the update tool's argument list, and the tool's
 * exit status back into a message. boot_can_arguments builds the list by position, and
 * boot_can_command_text relies on those positions when it quotes. Other functions prepare or check
 * input before a run: the image files, the typed pace and the project's bit rate.
 */
#include "configurator/update/boot_can_command.h"

#include "common/atomic_file.h"
#include "common/path_ci.h"
#include "common/text_to_number.h"
#include "configurator/editors/par_gen.h"
#include "configurator/generators/bank_compiler.h"

std::vector<std::string> boot_can_arguments(const BootCanChoice& c, const std::filesystem::path& Path_Master,
                                            const std::filesystem::path& Proj_Path, const std::string& language,
                                            const std::filesystem::path& workspace)
{
    // The first eight items are positional: an unticked step is passed as NO, not left out, so the
    // firmware image stays at index 6 and the configuration image at index 7.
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
    // The window always says its pace: the tool's own default stays the 10 ms line pace.
    items.push_back("--pace");
    items.push_back(c.pace.empty() ? Pace_Standard_Word : c.pace);
    // The hint goes along only while searching: index 0 with 250000 adds "--try-first 250000",
    // index 3 adds nothing.
    if (c.baud_index == 0 && c.try_first > 0) {
        items.push_back("--try-first");
        items.push_back(std::to_string(c.try_first));
    }
    if (!language.empty()) {
        items.push_back("--language");
        items.push_back(language);
    }
    if (!workspace.empty()) {
        items.push_back("--workspace");
        items.push_back(workspace.string());
    }
    return items;
}

std::vector<std::filesystem::path> missing_update_files(const BootCanChoice& c, const std::filesystem::path& Path_Master,
                                                        const std::filesystem::path& Proj_Path)
{
    std::vector<std::filesystem::path> missing;
    const auto check = [&missing](const std::filesystem::path& file) {
        std::string bytes;
        // Takes the error of absolute(), which would throw without it.
        std::error_code ec;
        // Read as the tool will read it; the limit is far above any image area.
        if (!read_file_checked(file, bytes, 16u * 1024u * 1024u))
            missing.push_back(std::filesystem::absolute(file, ec).lexically_normal());
    };
    // Only files that will be written are looked at; the read-back flags play no part.
    if (c.firmware) check(Path_Master / "sim40918.sim");
    if (c.configuration) check(bank_path(Proj_Path));
    return missing;
}

std::uint32_t project_bit_rate(const std::filesystem::path& Proj_Path)
{
    const auto file = find_entry_ci(Proj_Path, "ParGen.xml");
    if (!file) return 0;
    const ParGenLoad loaded = load_par_gen(*file);
    // A settings file that is there but does not load counts as no known rate, like a missing one.
    if (loaded.status != XmlLoadStatus::Loaded) return 0;
    return nmea2000_baud_for_index(Text_To_Number(loaded.settings.NMEA2000_BAUDRATE, kNmea2000DefaultRateIndex));
}
std::optional<int> pace_microseconds(const std::string& typed)
{
    // Seven digits make at most 9999999, so the sum below cannot overflow an int; the real limit
    // is tested after the loop.
    if (typed.empty() || typed.size() > 7) return std::nullopt;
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
        // Indices 6 and 7 are the image paths, quoted even without a blank. Any other item is
        // quoted only when it holds one, such as a workspace path with a blank in a folder name.
        if (i == 6 || i == 7 || arguments[i].find(' ') != std::string::npos) text += '"' + arguments[i] + '"';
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

Txt tool_exit_reason(int exit_code)
{
    // The tool's exit statuses (CAN_40918_Update --help).
    switch (exit_code) {
    case 0: return Txt::UpdEndedOk;
    case 2: return Txt::UpdDeviceNotFound;
    case 3: return Txt::UpdWhyProtection;
    case 4: return Txt::UpdWhyFileMissing;
    case 6: return Txt::UpdErrorAfterRead;
    case 7: return Txt::UpdPortNotOpen;
    case 8: return Txt::UpdWhyImageRefused;
    case 10: return Txt::UpdWhyStopped; // the user's Stop in the tool's window
    // Statuses without a case of their own, such as 1 or 5, get the general error text.
    default: return Txt::UpdError;
    }
}
