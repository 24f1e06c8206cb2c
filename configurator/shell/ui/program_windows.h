#pragma once
#include <functional>

#include "configurator/shell/ui/configurator_window.h"

// The windows the main window opens, in the order they are created at
// start-up. A window that does not exist is null: its button checks the
// project and then does nothing.
struct ProgramWindows {
    ConfiguratorWindow* FNew_Project = nullptr;
    ConfiguratorWindow* FOpenConf = nullptr;
    ConfiguratorWindow* FAbout = nullptr;
    ConfiguratorWindow* FSoftOptions = nullptr;
    ConfiguratorWindow* FParGen = nullptr;
    ConfiguratorWindow* FReceive_NMEA2000_Frame = nullptr;
    ConfiguratorWindow* FTransmit_NMEA2000_Frame = nullptr;
    ConfiguratorWindow* FBootCAN = nullptr;
    ConfiguratorWindow* FDataMap = nullptr;

    // Step 5 writes the GSD file; step 6 compiles and saves the configuration
    // image and shows the CAN update window. Empty: the step does nothing.
    std::function<void()> Create_GSD;
    std::function<void()> Update_Device;
    // Beside step 6: compiles and saves the configuration image alone, and says where.
    std::function<void()> Compile;
};
