#pragma once
#include <filesystem>
#include <string>

// Local date and time down to the millisecond.
struct LocalStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalStamp local_stamp_now();

// Every field as a plain decimal number without leading zeros, joined without
// separators: 9 Dec 2016 12:06:33.045 gives "20161291263345". Not unique in
// general, but the read-back exists only for the moment of one comparison.
std::string time_stamp(const LocalStamp& t);

// Beside the firmware image: its folder + "USB" + stamp + ".b79".
std::filesystem::path firmware_read_back_name(const std::filesystem::path& firm_file, const std::string& stamp);

// The configuration image's whole name + "ParGen_" + stamp + ".b79", so it lies beside bank.bin.
std::filesystem::path project_read_back_name(const std::filesystem::path& proj_file, const std::string& stamp);

// The firmware image the window writes by hand, in the "master" folder beside
// the program (found whatever its case).
inline constexpr const char* Manual_Firmware_Stem = "sim40918";
std::filesystem::path manual_firmware_image(const std::filesystem::path& program_folder);
// Its read-back: same folder, image name without extension + stamp + ".b79".
std::filesystem::path manual_firmware_read_back_name(const std::filesystem::path& program_folder,
                                                     const std::string& stamp);
