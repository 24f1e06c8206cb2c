#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "configurator/shell/app_state.h"

// The project folders in `projects`, in listing order: folders only, without
// "." and "..", and without hidden ones (names starting with "."). A missing
// or unreadable folder gives an empty list.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects);

// Index of the first entry of `SL` equal to `snc` ignoring case, or -1.
int Search_Open_Conf(const std::vector<std::string>& SL, const std::string& snc);

// The name of the open project as the open list shows it; empty when none is open.
std::string open_project_name(const AppState& state);

// Opens the project chosen in the open list: an empty name leaves no project
// open. The folder is not looked at again. Then Set_Files.
void open_chosen_project(AppState& state, const std::string& name);
