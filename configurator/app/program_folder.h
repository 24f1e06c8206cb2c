#pragma once
#include <filesystem>

// The folder of the running program, where its delivered files lie (PGN/,
// the update tool). The command line runs before any window, so it cannot ask Qt.
std::filesystem::path program_folder();
