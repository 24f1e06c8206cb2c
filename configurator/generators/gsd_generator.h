#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/atomic_file.h"
#include "configurator/generators/project_lists.h"

// The PROFIBUS GSD file of a project: a fixed template around the sizes of the
// input data (receive list) and output data (transmit list) and the modules
// they are cut into.

inline constexpr std::string_view kGsdNoParGenText = "Error! Set Communication parameters not present";
inline constexpr std::string_view kGsdNotCorrectText = "Error! The Configuration opened is not correct";
inline constexpr std::string_view kGsdOverwriteText = "File already exists! Do you want to overwrite the file?";

// Each module list holds at most this many entries.
inline constexpr std::size_t kMaxModuleListEntries = 31;

struct GsdData {
    std::int32_t Module_Per_Frame = 0;
    std::int64_t Input_Length = 0;
    std::int64_t Output_Length = 0;
    std::vector<std::int64_t> Input_Modules;
    std::vector<std::int64_t> Output_Modules;
};

struct GsdReadResult {
    enum Status {
        Ok,
        ParGenMissing, // no communication settings: nothing else was read
        Failed         // `error` tells why
    } status = Ok;
    GeneratorError error;
    GsdData data;
};

// Reads the three files. Unlike the image compiler it counts every row.
GsdReadResult Read_GSD_Data(const ProjectFiles& files);

// Both lengths zero: the configuration has nothing to describe.
inline bool gsd_configuration_empty(const GsdData& d) { return d.Input_Length == 0 && d.Output_Length == 0; }

// The whole file, CR LF after every line. Fails (with `error`) only when a
// module cannot be expressed in the GSD module format: a module longer than
// 256 bytes or more than 255 modules.
struct GsdTextResult {
    bool ok = false;
    GeneratorError error;
    std::string text;
};
GsdTextResult gsd_text(const GsdData& data);

// The file a project gives, as the `gsd` sub-command makes it: read, then
// refused when ParGen.xml is missing (kGsdNoParGenText) or both lengths are 0
// (kGsdNotCorrectText), then the text.
GsdTextResult project_gsd_text(const ProjectFiles& files);

// Builds the text and writes it atomically to `file`, replacing an earlier one.
WriteResult Save_GSD(const GsdData& data, const std::filesystem::path& file);

// The name the file is written under: ".gsd" appended unless the chosen name
// already ends in it, in any mix of case.
std::string gsd_file_name(const std::string& chosen);
