#pragma once
#include <filesystem>
#include <string>

// Where the configurator keeps its workspace when no --workspace is given,
// and what the update tool, started by hand, reads from it: the same rule in
// both programs, so the tool finds the same MASTER/ and the same language.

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

// The workspace's settings file.
inline constexpr const char* Workspace_Settings_File = "Orchestor.xml";

// The workspace when no --workspace is given: the program's folder, or the
// user's data folder when the program's folder is read-only or installed.
std::filesystem::path default_workspace(const std::filesystem::path& program_folder,
                                        const std::filesystem::path& user_data_folder);

// The language saved in the workspace's settings file (lastlang/language);
// "English" when the file, the element or its text is missing or the file
// cannot be read.
std::string workspace_language(const std::filesystem::path& workspace);
