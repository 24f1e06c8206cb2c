#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// A project file that cannot be parsed is replaced by the window's OK. So
// that nothing the user had is lost, the old bytes are first copied beside
// it under a fresh name; an earlier copy is never overwritten.

// "<file name>.unreadable-YYYYMMDD-HHMMSS" in the same folder, with "-2",
// "-3", … added while that name is taken.
std::filesystem::path keep_aside_name(const std::filesystem::path& file,
                                      std::chrono::system_clock::time_point when);

// Copies `file` to `target` without overwriting; false with the system's
// words in `error`. A file that vanished meanwhile needs no copy and passes.
bool keep_aside(const std::filesystem::path& file, const std::filesystem::path& target, std::string& error);
