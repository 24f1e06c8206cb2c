#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configurator/shell/app_state.h"
#include "configurator/shell/settings_file.h"

// The workspace: the program's folder, or the folder named by --workspace,
// holding MASTER, PROJECTS, LANGUAGE and Orchestor.xml.

std::filesystem::path settings_file_of(const AppState& state);

// Whether the program's folder can hold the workspace: its owner write bit
// is set and this user may write there. The mode bits decide as they do for
// read-only language files, so a folder without write bits counts as
// read-only for root too; access() adds what the bits alone cannot tell (a
// folder of another owner, a read-only mount).
bool folder_writable(const std::filesystem::path& folder);

// A file the install lays into the program folder. A folder holding it is
// never a workspace, even where it can be written (root, or an install under
// the user's own prefix): packaged files stay apart from the user's data.
inline constexpr const char* Installed_Marker = "INSTALLED";

// The workspace when no --workspace is given: the program's folder, or the
// user's data folder when the program's folder is read-only or installed.
std::filesystem::path default_workspace(const std::filesystem::path& program_folder,
                                        const std::filesystem::path& user_data_folder);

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
