/*
 * Builds the paths for files that hold memory read back from the device. local_stamp_now takes the
 * time apart, time_stamp joins the fields into a string, and the name functions place that string
 * in a path beside the matching image.
 */
#include "cantool/boot/procedures/read_back_names.h"

#include "common/path_ci.h"

#include <chrono>
#include <ctime>

LocalStamp local_stamp_now()
{
    using namespace std::chrono;
    // Seconds and milliseconds come from this one reading; two readings could fall on either side
    // of a full second.
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&secs, &tm);
    LocalStamp t;
    // tm counts years from 1900 and months from 0: 116 and 11 become 2016 and 12.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

std::string time_stamp(const LocalStamp& t)
{
    std::string s;
    for (int v : {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}) s += std::to_string(v);
    return s;
}

std::filesystem::path firmware_read_back_name(const std::filesystem::path& firm_file, const std::string& stamp)
{
    return firm_file.parent_path() / ("USB" + stamp + ".b79");
}

std::filesystem::path project_read_back_name(const std::filesystem::path& proj_file, const std::string& stamp)
{
    std::filesystem::path name = proj_file;
    // += adds plain text where /= would open a subfolder: bank.bin becomes bank.binParGen_, the
    // stamp and .b79.
    name += "ParGen_" + stamp + ".b79";
    return name;
}

std::filesystem::path manual_firmware_image(const std::filesystem::path& program_folder)
{
    return resolve_ci(program_folder, std::filesystem::path("master") / (std::string(Manual_Firmware_Stem) + ".sim"));
}

std::filesystem::path manual_firmware_read_back_name(const std::filesystem::path& program_folder,
                                                     const std::string& stamp)
{
    return resolve_ci(program_folder, "master") / (std::string(Manual_Firmware_Stem) + stamp + ".b79");
}
