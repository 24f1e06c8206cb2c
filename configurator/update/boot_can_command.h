#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/pace_limit.h"
#include "configurator/lang/txt.h"

// What the user picked in the CAN update window.
struct BootCanChoice {
    std::string port;         // system name (ttyUSB0, COM3), an absolute path, "slcan:/dev/ttyACM0" or "socketcan:can0"
    int baud_index = 0;       // 0 = search
    bool firmware = true;
    bool read_firmware = true;
    bool configuration = true;
    bool read_configuration = true;
    // The tool's pace: "standard" (the 10 ms line pace, the tool's own
    // default), "adaptive" (the window's default), or a fixed gap in
    // microseconds as digits. Always passed, so the tool's default never decides.
    std::string pace = "adaptive";
    // While the bit rate is searched: the project's NMEA 2000 bit rate in
    // bit/s, tried first (--try-first); 0: none.
    std::uint32_t try_first = 0;
};


// A typed fixed gap: decimal digits, 0 … Max_Pace_Microseconds; nothing otherwise.
std::optional<int> pace_microseconds(const std::string& typed);

// The update tool's eight items: port, bit-rate index, FW/NO, FR/NO, PW/NO,
// PR/NO, firmware image, configuration image; then "--pace" and its value,
// "--try-first" and the index while searching, and the configurator's
// "--language" and "--workspace" when given. Handed to the tool as a list of
// arguments, never through a shell, so blanks in paths and odd port names
// stay inside their own item.
std::vector<std::string> boot_can_arguments(const BootCanChoice& choice,
                                            const std::filesystem::path& Path_Master,
                                            const std::filesystem::path& Proj_Path,
                                            const std::string& language = {},
                                            const std::filesystem::path& workspace = {});

// The files the choice will write that are missing or cannot be read, as
// full paths: the firmware image, then the configuration image.
std::vector<std::filesystem::path> missing_update_files(const BootCanChoice& choice,
                                                        const std::filesystem::path& Path_Master,
                                                        const std::filesystem::path& Proj_Path);

// The project's NMEA 2000 bit rate in bit/s (ParGen.xml, read as the image
// compiler reads it); 0 when the project has no settings file.
std::uint32_t project_bit_rate(const std::filesystem::path& Proj_Path);

// Why the update tool ended, by its exit status, as a string-table entry:
// every requested step ended OK, device not found, protection refused, a
// file missing, a write error, a read-back that differs, a port that did not
// open, an image refused, a run the user stopped in the tool's window.
Txt tool_exit_reason(int exit_code);

// The same items as one text, the two image paths in double quotes, as the
// tool's command line is shown to people: COM3 0 FW FR PW PR "…/sim40918.sim" "…/bank.bin".
std::string boot_can_command_text(const std::vector<std::string>& arguments);

// The tool beside the configurator.
std::filesystem::path boot_can_program(const std::filesystem::path& Path_Exe);
