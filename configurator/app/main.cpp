/*
 * Parses the arguments and lets a command-line run finish first; only when that gives no exit
 * status does it settle the maker site, build the Qt application and show the main window. The
 * state, dialogs and version checker are locals passed to the program object, so they are declared
 * before it and destroyed after it.
 */
#include "configurator/app/command_line.h"
#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/configurator_program.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/http_version_checker.h"
#include "configurator/shell/ui/user_workspace.h"
#include "configurator/shell/app_state.h"
#include "configurator/pgn/pgn_database.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char* argv[])
{
    QStringList arguments;
    // Converted by hand because QCoreApplication::arguments() needs an application object, and
    // none exists yet.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parse_command_line(arguments);
    // Returns before QApplication is constructed, so a sub-command needs no display.
    if (const auto status = run_command_line(line)) return *status;

    const MakerSite::Setting maker = MakerSite::from_settings(line.maker_url, std::getenv(MakerSite::Environment_Variable));
    if (!maker.error.empty()) {
        std::fprintf(stderr, "%s\n", maker.error.c_str());
        return static_cast<int>(ExitStatus::Usage);
    }
    if (!maker.warning.empty()) std::fprintf(stderr, "%s\n", maker.warning.c_str());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orchestor"));
    const std::filesystem::path folder = line.workspace ? std::filesystem::path(*line.workspace) : workspace_without_option();

    // One state, one set of message boxes, one version check, for the whole run.
    AppState state;
    // applicationDirPath() needs the QApplication made above.
    state.Path_Program = QApplication::applicationDirPath().toStdString();
    state.Pgn_Database = load_pgn_database(pgn_database_path(state.Path_Program));
    QtDialogs dialogs;
    HttpVersionChecker checker(maker.site);

    ConfiguratorProgram program(state, folder, dialogs, checker, maker.site);
    TFOrchestoreFirmWare& main_window = program.main_window();
    main_window.show();
    return app.exec();
}
