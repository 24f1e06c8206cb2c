#pragma once
#include <filesystem>

// The workspace when no --workspace is given: the program's folder, or, when
// that folder is read-only (an installed package), the user's data folder
// (QStandardPaths::AppDataLocation, e.g. ~/.local/share/Orchestor). Needs
// the application object, named "Orchestor".
std::filesystem::path workspace_without_option();
