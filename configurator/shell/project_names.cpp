#include "configurator/shell/project_names.h"

#include "common/path_ci.h"

namespace fs = std::filesystem;

bool is_plain_folder_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

namespace {

bool refused_character(unsigned char c)
{
    switch (c) {
    case '/': case '\\': case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

// CON, PRN, AUX, NUL, COM0-9 and LPT0-9 (also with the superscript digits
// 1-3) name devices on Windows, in any case and whatever follows a dot: a
// project folder of such a name could not be carried to a Windows laptop.
bool windows_device_name(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    if (!stem.starts_with("COM") && !stem.starts_with("LPT")) return false;
    const std::string number = stem.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::optional<NameRefusal> project_name_refusal(const std::string& name)
{
    if (name.empty()) return std::nullopt;
    if (name == "." || name == "..") return NameRefusal{Name_Refused_Dots, name};
    if (windows_device_name(name)) return NameRefusal{Name_Refused_Device, name};
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return NameRefusal{Name_Refused_Control, {}};
        if (refused_character(u)) return NameRefusal{Name_Refused_Character, std::string(1, c)};
    }
    if (name.front() == '.') return NameRefusal{Name_Refused_Leading_Dot, {}};
    if (name.back() == ' ') return NameRefusal{Name_Refused_Trailing_Blank, {}};
    if (name.back() == '.') return NameRefusal{Name_Refused_Trailing_Dot, {}};
    return std::nullopt;
}

int check_new_project_name(const fs::path& projects, const std::string& name)
{
    if (name.empty()) return Project_Name_Empty;
    // Only a single name is looked up: a path must never reach the file system.
    const bool single = name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
    // "." and ".." name folders that always exist, but are refused as names first.
    if (single && name != "." && name != ".." && exists_ci(projects, name)) return Project_Name_Exists;
    if (project_name_refusal(name)) return Project_Name_Refused;
    return Project_Name_Ok;
}

int create_new_project(AppState& state, const std::string& name)
{
    const int check = check_new_project_name(state.Path_Projects, name);
    if (check != Project_Name_Ok) return check;
    if (state.Path_Projects.empty()) return Project_Name_Refused; // never relative to wherever we run
    const fs::path folder = state.Path_Projects / name;
    std::error_code ec;
    if (!fs::create_directory(folder, ec) || ec) return Project_Name_Refused;
    fs::create_directories(folder / "bin", ec);
    state.Conf_Settings.projectname = name;
    state.Proj_Path = folder;
    state.Set_Files();
    return Project_Name_Ok;
}
