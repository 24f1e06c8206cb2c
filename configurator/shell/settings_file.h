#pragma once
#include <filesystem>
#include <string>

#include "configurator/shell/app_state.h"

// Orchestor.xml: the settings record, read and written whole.

enum class SettingsLoadStatus {
    Loaded,   // read; missing elements took their defaults
    Missing,  // no file yet (first run): defaults, silently
    Damaged   // present but not usable (not well-formed, unreadable): defaults
};

struct SettingsLoadResult {
    SettingsLoadStatus status = SettingsLoadStatus::Missing;
    std::string message; // the parser's or the system's words when Damaged
};

// Fills `settings` from `file`. Each setting is read on its own and takes its
// default when its element is missing; a switch is on exactly when its text
// is "1". Whatever the file holds, `settings` ends up complete.
SettingsLoadResult Load_Setting(const std::filesystem::path& file, ConfSettings& settings);

// Replaces `file` atomically; false with the system's words in `error`. The
// file holds its root alone: the version comment is the project files'.
bool Save_Setting(const std::filesystem::path& file, const ConfSettings& settings, std::string& error);
