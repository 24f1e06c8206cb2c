// Pictures of every configurator window in every shipped language, and of
// the update tool's window, as a user meets them: a real window on a real X
// server, with its window manager's frame. Run by scripts/screenshots; not
// part of the test run.
//
//   window_screenshots OUT_DIR LANGUAGE_DIR
//
// Writes OUT_DIR/<language>/<window>.png, the update tool by hand
// (CAN_40918_Update.png) and its automatic run in every state
// (CAN_40918_Update_<state>.png), and prints one line per picture.
#include "cantool/boot/command/command_line.h"
#include "cantool/ui/main_window.h"
#include "configurator/editors/frame_list.h"
#include "configurator/lang/lang_table.h"
#include "configurator/pgn/pgn_database.h"
#include "configurator/shell/project_names.h"
#include "configurator/shell/ui/configurator_program.h"
#include "configurator/shell/ui/version_checker.h"
#include "cantool/ui/recording_tool_messages.h"
#include "support/devsim_process.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// `prepare` runs once the window is up (a page to turn, say).
bool shoot(QWidget* window, const QString& file, const std::function<void()>& prepare = {})
{
    window->show();
    window->raise();
    window->activateWindow();
    settle(400); // the window manager frames and places it
    // After the window manager has focused the window: a list opened before
    // that would be closed again by the focus change.
    if (prepare) {
        prepare();
        settle(200);
    }
    const QRect frame = window->frameGeometry();
    const QPixmap picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    window->hide();
    settle(100);
    return picture.save(file, "PNG");
}

// A project with a few frames, so that the tables show what they look like in use.
void sample_project(AppState& state)
{
    create_new_project(state, "Harbour");
    const auto fill = [](const FrameListSchema& format, std::vector<std::vector<std::string>> rows) {
        FrameList list(format);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                list.set_cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
        return list;
    };
    std::string error;
    save_frame_list(state.File_Receive,
                    fill(receive_schema(), {{"129025", "1", "", "", "", "", "Y", "", "", "Position, rapid"},
                                            {"129029", "1", "", "Y", "0", "43", "Y", "", "", "GNSS position"},
                                            {"127250", "2", "", "", "", "", "", "Y", "1000", "Heading"}}),
                    error);
    save_frame_list(state.File_Transmit,
                    fill(transmit_schema(), {{"3", "127488", "20", "", "", "Y", "100", "Engine, rapid"},
                                             {"6", "127505", "20", "Y", "Y", "", "", "Fluid level"}}),
                    error);
}

// A devsim on a short link name, so that the port box shows it whole.
bool start_devsim(DevsimProcess& devsim, const std::string& tag, std::vector<std::string> options = {})
{
    try {
        devsim.start({devsim_exe(), fs::path("/tmp") / ("devsim-" + std::to_string(getpid()) + "-" + tag), {},
                      std::move(options), std::chrono::seconds(20)});
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "devsim: %s\n", e.what());
        return false;
    }
}

TFMainSetup tool_setup(const TempDir& dir, const fs::path& language_file)
{
    TFMainSetup setup;
    setup.program_folder = dir.path();
    setup.port_list = [] { return std::vector<SerialPortInfo>{{"ttyUSB0", "", "USB-CAN converter", true}}; };
    setup.adapter_ports = [] { return std::vector<std::string>{"slcan:/dev/ttyACM0", "socketcan:can0"}; };
    setup.timing = Timing::fast();
    setup.settings_file = QString::fromStdString((dir / "settings.ini").string());
    setup.texts.load(language_file);
    return setup;
}

// The window as it is now, frame included, without hiding it.
bool grab(QWidget* window, const fs::path& file)
{
    settle(200);
    const QRect frame = window->frameGeometry();
    const QPixmap picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool saved = picture.save(QString::fromStdString(file.string()), "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", file.c_str());
    return saved;
}

// The tool's window for work by hand, connected to devsim's pty and after a
// search, so that it shows a device found.
bool shoot_update_tool(const fs::path& out, const fs::path& language_file)
{
    TempDir dir;
    DevsimProcess devsim;
    if (!start_devsim(devsim, "manual")) return false;
    RecordingToolMessages messages;
    TFMain window(read_command_line({}), messages, tool_setup(dir, language_file));
    window.show();
    settle(300);
    const auto run = [&](const char* button) {
        window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        QElapsedTimer clock;
        clock.start();
        while (window.operation_running() && clock.elapsed() < 60000) settle(50);
    };
    // The port list open: the converter's serial port, then the CAN adapters.
    auto* ports = window.findChild<QComboBox*>(QStringLiteral("CB_COMPort_List"));
    window.raise();
    window.activateWindow();
    settle(400);
    ports->showPopup();
    const bool listed = grab(&window, out / "CAN_40918_Update_ports.png");
    ports->hidePopup();
    ports->setEditText(QString::fromStdString(devsim.link().string()));
    run("Btn_Connect");
    run("BtnSearchDevice");
    run("LbButton2"); // Read Project: the summary line
    for (const QString& e : messages.errors) std::fprintf(stderr, "update tool: %s\n", qPrintable(e));
    window.raise();
    window.activateWindow();
    settle(400); // the window manager frames it
    const bool found = grab(&window, out / "CAN_40918_Update.png");
    // The search left the device in its bootloader: the next one finds it there.
    run("BtnSearchDevice");
    const bool again = grab(&window, out / "CAN_40918_Update_found_in_bootloader.png");
    window.hide();
    settle(100);
    return listed && found && again;
}

// One automatic run of the tool against devsim, pictured at the moment
// `ready` says (or at its end): the states searching, writing, done,
// skipped, failed and stopped.
struct AutoShot {
    const char* state;
    std::vector<std::string> devsim;
    const char* baud;
    const char* pw;
    std::size_t firmware_size;
    // Until this holds the picture waits; empty: the run's end.
    std::function<bool(TFMain&)> ready;
    bool stop = false; // ask Stop once `ready` holds, then picture the end
};

bool shoot_auto_run(const fs::path& out, const fs::path& language_file, const AutoShot& shot)
{
    TempDir dir;
    fs::create_directories(dir / "MASTER");
    spit(dir / "MASTER" / "sim40918.sim", std::string(shot.firmware_size, '\x5A'));
    spit(dir / "bank.bin", std::string(4096, '\x33'));
    DevsimProcess devsim;
    if (!start_devsim(devsim, shot.state, shot.devsim)) return false;
    RecordingToolMessages messages;
    messages.answers = {true, true};
    TFMain window(read_command_line({devsim.link().string(), shot.baud, "FW", "FR", shot.pw, "PR",
                                     (dir / "MASTER" / "sim40918.sim").string(), (dir / "bank.bin").string()}),
                  messages, tool_setup(dir, language_file));
    window.show();
    QElapsedTimer clock;
    clock.start();
    const auto wait_for = [&](const std::function<bool()>& what) {
        while (!what() && clock.elapsed() < 120000) settle(5);
    };
    if (shot.ready) wait_for([&] { return shot.ready(window) || window.auto_finished(); });
    if (shot.stop) window.Btn_StopClick();
    if (!shot.ready || shot.stop) wait_for([&] { return window.auto_finished(); });
    window.raise();
    settle(200); // the window manager frames a window that grew at the end
    const bool saved = grab(&window, out / (std::string("CAN_40918_Update_") + shot.state + ".png"));
    window.hide();
    settle(100);
    return saved;
}

int progress(TFMain& w)
{
    return w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_screenshots OUT_DIR LANGUAGE_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path languages = argv[2];
    int failures = 0;
    for (const auto& entry : fs::directory_iterator(languages)) {
        if (entry.path().extension() != ".lng") continue;
        std::string language = entry.path().stem().string();
        TempDir dir;
        fs::copy(languages, dir / "LANGUAGE", fs::copy_options::recursive);
        AppState state;
        RecordingDialogs dialogs;
        NoVersionChecker no_check;
        ConfiguratorProgram program(state, dir.path(), dialogs, no_check, MakerSite{},
                                    [] {
                                        return std::vector<std::string>{"ttyUSB0", "ttyS0", "slcan:/dev/ttyACM0",
                                                                        "socketcan:can0"};
                                    },
                                    [](const QString&, const QStringList&) { return true; });
        sample_project(state);
        state.Pgn_Database = load_pgn_database(pgn_database_path(ORCH_BIN_DIR)); // names in the data map
        Load_Language(state.Lang_Table, language, state.Path_Language);
        state.Conf_Settings.language = language;
        program.main_window().Change_Language(language);
        program.main_window().Set_Lang();

        const fs::path folder = out / language;
        fs::create_directories(folder);
        const ProgramWindows& w = program.windows();
        std::vector<QWidget*> windows{&program.main_window()};
        for (ConfiguratorWindow* window : {w.FNew_Project, w.FOpenConf, w.FAbout, w.FSoftOptions, w.FParGen,
                                           w.FReceive_NMEA2000_Frame, w.FTransmit_NMEA2000_Frame, w.FBootCAN,
                                           w.FDataMap})
            if (window) windows.push_back(window);
        const auto take = [&](QWidget* window, const std::string& name, const std::function<void()>& prepare = {}) {
            const QString file = QString::fromStdString((folder / (name + ".png")).string());
            const bool saved = shoot(window, file, prepare);
            std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
            if (!saved) ++failures;
        };
        for (QWidget* window : windows) take(window, window->objectName().toStdString());
        // The CAN update window's port list open: serial ports, then the CAN adapters.
        if (w.FBootCAN) {
            auto* com = w.FBootCAN->findChild<QComboBox*>(QStringLiteral("CB_Com"));
            take(w.FBootCAN, "FBootCAN_ports", [com] { com->showPopup(); });
            com->hidePopup();
        }

        // The update tool in the same language: by hand after a search, and
        // every state of the automatic run.
        const fs::path language_file = dir / "LANGUAGE" / (language + ".lng");
        if (!shoot_update_tool(folder, language_file)) ++failures;
        const AutoShot shots[] = {
            {"searching", {"--no-device"}, "0", "PW", 300,
             [](TFMain& w) { return w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value() >= 30; }},
            {"writing", {}, "8", "PW", 256 * 1024, [](TFMain& w) { return progress(w) >= 40; }},
            {"done", {}, "8", "PW", 3000, {}},
            {"skipped", {}, "8", "NO", 3000, {}},
            {"failed", {"--corrupt-byte", "8010"}, "8", "PW", 3000, {}},
            {"refused", {}, "8", "PW", 0, {}}, // an empty firmware image: nothing sent
            {"stopped", {}, "8", "PW", 256 * 1024, [](TFMain& w) { return progress(w) >= 30; }, true},
        };
        for (const AutoShot& shot : shots)
            if (!shoot_auto_run(folder, language_file, shot)) ++failures;
        // The options' second page holds the longest button caption.
        if (auto* pages = w.FSoftOptions->findChild<QTabWidget*>())
            take(w.FSoftOptions, "FSoftOptions_Connection", [pages] { pages->setCurrentIndex(1); });
    }
    return failures == 0 ? 0 : 1;
}
