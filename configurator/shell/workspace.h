#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configurator/shell/app_state.h"
#include "common/workspace_rule.h"
#include "configurator/shell/settings_file.h"

// The workspace: the program's folder, or the folder named by --workspace,
// holding MASTER, PROJECTS, LANGUAGE and Orchestor.xml.

std::filesystem::path settings_file_of(const AppState& state);

// folder_writable, Installed_Marker and default_workspace: common/workspace_rule.h,
// shared with the update tool.

// Sets Path_Exe and the three folder paths, and creates each missing folder
// one level deep; a folder that cannot be made is left to fail later where
// it is needed. A missing workspace folder itself is created with its parents.
void prepare_workspace(AppState& state, const std::filesystem::path& workspace);

// Opens `projectname` when it names a folder inside PROJECTS (ignoring case),
// else leaves no project open; the name itself is kept either way so that it
// is written back. Only a plain folder name can open: the settings file
// cannot point the program outside PROJECTS. Then Set_Files.
void decide_open_project(AppState& state);

// True when the periodic version check should run.
bool update_check_wanted(const ConfSettings& settings);

// Everything the main window's creation does before it fills its own
// controls: the workspace folders, the settings, the string table, the open
// project, the file paths and the row clipboard.
SettingsLoadResult start_workspace(AppState& state, const std::filesystem::path& workspace);
