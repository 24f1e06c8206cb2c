#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the user picked in the CAN update window.
struct BootCanChoice {
    std::string port;         // system name (ttyUSB0, COM3) or an absolute path
    int baud_index = 0;       // 0 = search
    bool firmware = true;
    bool read_firmware = true;
    bool configuration = true;
    bool read_configuration = true;
    // The tool's pace: "described" (the maker's pacing, the tool's own
    // default), "adaptive", or a fixed gap in microseconds as digits.
    std::string pace = "described";
};

// Longest fixed gap offered: ten times the described 10 ms between lines.
inline constexpr int Max_Pace_Microseconds = 100000;

// A typed fixed gap: decimal digits, 0 … Max_Pace_Microseconds; nothing otherwise.
std::optional<int> pace_microseconds(const std::string& typed);

// The update tool's eight items: port, bit-rate index, FW/NO, FR/NO, PW/NO,
// PR/NO, firmware image, configuration image; then "--pace" and its value
// when the pace is not the described one. Handed to the tool as a list of
// arguments, never through a shell, so blanks in paths and odd port names
// stay inside their own item.
std::vector<std::string> boot_can_arguments(const BootCanChoice& choice,
                                            const std::filesystem::path& Path_Master,
                                            const std::filesystem::path& Proj_Path);

// The same items as one text, the two image paths in double quotes, as the
// tool's command line is shown to people: COM3 0 FW FR PW PR "…/sim40918.sim" "…/bank.bin".
std::string boot_can_command_text(const std::vector<std::string>& arguments);

// The tool beside the configurator.
std::filesystem::path boot_can_program(const std::filesystem::path& Path_Exe);
