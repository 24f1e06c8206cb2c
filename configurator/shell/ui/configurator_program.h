#pragma once
#include <filesystem>
#include <memory>

#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/main_window.h"
#include "configurator/update/ui/boot_can_window.h"

struct AppState;
class Dialogs;
class VersionChecker;

// The configurator's windows, made in start-up order: the main window first
// (its creation fills the string table), then every other window as its
// child, and the two steps that are not windows of their own. main() and the
// whole-program window tests build the program through here.
class ConfiguratorProgram {
public:
    // `ports` lists the serial ports for the update window and `start_tool`
    // starts the update tool; by default the system's ports and Start_Program.
    ConfiguratorProgram(AppState& state, const std::filesystem::path& workspace, Dialogs& dialogs,
                        VersionChecker& checker, const MakerSite& site,
                        TFBootCAN::PortLister ports = {}, TFBootCAN::ToolStarter start_tool = {});
    ~ConfiguratorProgram();

    TFOrchestoreFirmWare& main_window() { return *main_window_; }
    ProgramWindows& windows() { return main_window_->windows(); }

private:
    std::unique_ptr<TFOrchestoreFirmWare> main_window_;
};
