#pragma once
#include <filesystem>
#include <memory>

#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/main_window.h"

struct AppState;
class Dialogs;
class VersionChecker;

// The configurator's windows, made in start-up order: the main window first
// (its creation fills the string table), then every other window as its
// child, and the two steps that are not windows of their own. main() and the
// whole-program window tests build the program through here.
class ConfiguratorProgram {
public:
    ConfiguratorProgram(AppState& state, const std::filesystem::path& workspace, Dialogs& dialogs,
                        VersionChecker& checker, const MakerSite& site);
    ~ConfiguratorProgram();

    TFOrchestoreFirmWare& main_window() { return *main_window_; }
    ProgramWindows& windows() { return main_window_->windows(); }

private:
    std::unique_ptr<TFOrchestoreFirmWare> main_window_;
};
