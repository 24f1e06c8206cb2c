/*
 * Lists the project folders, looks a name up in such a list, and points the program state at a
 * chosen project.
 */
#include "configurator/shell/project_list.h"

#include "common/path_ci.h"
#include "configurator/shell/project_names.h"

namespace fs = std::filesystem;

std::vector<std::string> Load_Existing_Configuration(const fs::path& projects)
{
    std::vector<std::string> SL;
    std::error_code ec;
    fs::directory_iterator it(projects, ec), end;
    if (ec) return SL;
    for (; it != end; it.increment(ec)) {
        // A failure partway ends the listing but keeps the names found so far.
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue; // hidden, and "." / ".."
        std::error_code type_ec;
        // is_directory follows symbolic links, so a link to a folder is listed as well.
        if (!it->is_directory(type_ec)) continue;
        SL.push_back(name);
    }
    return SL;
}

int Search_Open_Conf(const std::vector<std::string>& SL, const std::string& snc)
{
    for (std::size_t i = 0; i < SL.size(); ++i)
        if (equals_ignore_case(SL[i], snc)) return static_cast<int>(i);
    return -1;
}

std::string open_project_name(const AppState& state)
{
    if (state.Proj_Path.empty()) return {};
    return state.Proj_Path.filename().string();
}

void open_chosen_project(AppState& state, const std::string& name)
{
    // The name is recorded even when it opens nothing, so an empty choice also clears the
    // remembered project.
    state.Conf_Settings.projectname = name;
    // The name comes from the folder listing; anything else is not a project.
    if (!is_plain_folder_name(name))
        state.Proj_Path.clear();
    else
        state.Proj_Path = state.Path_Projects / name;
    // Must follow the change of Proj_Path, from which the file paths are derived.
    state.Set_Files();
}
