/*
 * Sets up the workspace state at program start. start_workspace runs the steps in the order they
 * depend on each other: the folders give the settings file its place, the settings give the
 * language and the project name, and decide_open_project looks that name up in the projects
 * folder.
 */
#include "configurator/shell/workspace.h"

#include "common/path_ci.h"
#include "configurator/editors/project_schema.h"
#include "configurator/shell/project_names.h"

namespace fs = std::filesystem;

fs::path settings_file_of(const AppState& state)
{
    return state.Path_Exe / kSettingsFile;
}

void prepare_workspace(AppState& state, const fs::path& workspace)
{
    std::error_code ec;
    fs::path folder = workspace.empty() ? fs::current_path(ec) : workspace;
    folder = fs::absolute(folder, ec).lexically_normal();
    // lexically_normal keeps a final separator: "/a/b/" has an empty filename, and its parent path
    // is "/a/b". A root such as "/" is left alone.
    if (folder.has_filename() == false && folder.has_parent_path() && folder != folder.root_path())
        folder = folder.parent_path(); // no trailing separator
    state.Path_Exe = folder;
    if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);

    // An existing folder in another spelling is used as it is.
    const auto folder_ci = [&](const char* name) {
        const auto found = find_entry_ci(folder, name);
        // A plain file of that name does not count. The path returned below is then folder / name,
        // whether or not the creation succeeded.
        if (found && fs::is_directory(*found, ec)) return *found;
        fs::create_directory(folder / name, ec);
        return folder / name;
    };
    state.Path_Master = folder_ci("MASTER");
    state.Path_Projects = folder_ci("PROJECTS");
    state.Path_Language = folder_ci("LANGUAGE");
}

void decide_open_project(AppState& state)
{
    // Cleared first, so a rejected or unfound name leaves no earlier project open.
    state.Proj_Path.clear();
    const std::string& name = state.Conf_Settings.projectname;
    if (is_plain_folder_name(name)) {
        std::error_code ec;
        const auto found = find_entry_ci(state.Path_Projects, name);
        if (found && fs::is_directory(*found, ec)) state.Proj_Path = *found;
    }
    state.Set_Files();
}

bool update_check_wanted(const ConfSettings& settings)
{
    return settings.enable_internet && settings.enable_update;
}

SettingsLoadResult start_workspace(AppState& state, const fs::path& workspace)
{
    state.Lang_Table = LangTable{};
    prepare_workspace(state, workspace);
    // Cleared so that a name from an earlier start cannot outlast a load that sets none.
    state.Conf_Settings.projectname.clear();
    const SettingsLoadResult loaded = Load_Setting(settings_file_of(state), state.Conf_Settings);
    Load_Language(state.Lang_Table, state.Conf_Settings.language, state.language_folders());
    decide_open_project(state);
    state.SL_Copy_Row.clear();
    return loaded;
}
