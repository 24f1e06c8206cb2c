/*
 * Builds the whole program around one AppState: the main window, its dialogs and the steps behind
 * the generator buttons. The main window comes first because its constructor loads the workspace
 * and every dialog is made as its child, which also settles who deletes them. The dialogs and
 * steps are gathered in a ProgramWindows and handed to the main window at the end, which then
 * opens or runs them on button clicks. State, dialogs and checker are held by reference or
 * pointer, so they must outlive the program.
 */
#include "configurator/shell/ui/configurator_program.h"

#include "configurator/datamap/ui/tf_data_map.h"
#include "configurator/editors/ui/tf_par_gen.h"
#include "configurator/editors/ui/tf_receive_nmea2000_frame.h"
#include "configurator/editors/ui/tf_transmit_nmea2000_frame.h"
#include "common/serial_ports.h"
#include "configurator/shell/ui/about_window.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/generator_actions.h"
#include "configurator/shell/ui/new_project_window.h"
#include "configurator/shell/ui/open_conf_window.h"
#include "configurator/shell/ui/soft_options_window.h"
#include "configurator/shell/ui/start_program.h"

ConfiguratorProgram::ConfiguratorProgram(AppState& state, const std::filesystem::path& workspace,
                                         Dialogs& dialogs, VersionChecker& checker, const MakerSite& site,
                                         TFBootCAN::PortLister ports, TFBootCAN::ToolStarter start_tool)
    : main_window_(std::make_unique<TFOrchestoreFirmWare>(state, workspace, dialogs, &checker))
{
    TFOrchestoreFirmWare* main = main_window_.get();
    // Only the table's address is stored, so box titles follow later changes to Lang_Table without
    // another call.
    dialogs.use_texts(&state.Lang_Table);
    main->set_maker_links(TFOrchestoreFirmWare::MakerLinks::of(site));

    ProgramWindows windows;
    windows.FNew_Project = new TFNew_Project(state, dialogs, main);
    windows.FOpenConf = new TFOpenConf(state, main);
    auto* about = new TFAbout(state, dialogs, site, main);
    about->set_workspace(state.Path_Exe);
    windows.FAbout = about;
    // The options window gets a callback for the language, so it can retranslate all windows while
    // it is still open.
    windows.FSoftOptions = new TFSoftOptions(state, dialogs, checker, site,
        [main](const std::string& language) { main->Change_Language(language); }, main);
    windows.FParGen = new TFParGen(state, dialogs, main);
    windows.FReceive_NMEA2000_Frame = new TFReceive_NMEA2000_Frame(state, dialogs, main);
    windows.FTransmit_NMEA2000_Frame = new TFTransmit_NMEA2000_Frame(state, dialogs, main);
    // An empty function means the caller wants the system's own ports; a test can pass a fixed
    // list.
    if (!ports)
        ports = [] {
            // The serial ports, then the CAN adapters as the update tool names them.
            std::vector<std::string> names = EnumPorts();
            for (std::string& port : can_adapter_ports()) names.push_back(std::move(port));
            return names;
        };
    if (!start_tool)
        start_tool = [](const QString& program, const QStringList& args) {
            int code = -1;
            switch (Start_Program(program, args, 0, kStartProgramLimitMs, &code)) {
            // Each way the run can end stays distinct for the update window. Only a finished run
            // carries the tool's own exit code; a timeout reports -1 in its place.
            case StartProgramResult::FailedToStart: return ToolRunEnd{};
            case StartProgramResult::TimedOut: return ToolRunEnd{ToolRunEnd::How::TimedOut, -1};
            case StartProgramResult::Finished: break;
            }
            return ToolRunEnd{ToolRunEnd::How::Finished, code};
        };
    windows.FBootCAN = new TFBootCAN(state, dialogs, std::move(ports), std::move(start_tool), main);
    windows.FDataMap = new TFDataMap(state, dialogs, main);

    windows.Create_GSD = [main, &state, &dialogs] { Create_GSD(main, state, dialogs); };
    windows.Compile = [main, &state, &dialogs] { Compile_Only(main, state, dialogs); };
    // The update window opens only on an image that was really written:
    // otherwise the tool would put an older bank.bin into the device.
    windows.Update_Device = [main, &state, &dialogs] {
        if (!Update_Device_Compile(main, state, dialogs)) return;
        // The window is looked up in the main window at click time, since the local ProgramWindows
        // is gone by then.
        if (ConfiguratorWindow* update = main->windows().FBootCAN) update->exec();
    };
    main->set_windows(windows);
}

ConfiguratorProgram::~ConfiguratorProgram() = default;
