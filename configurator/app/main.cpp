#include "configurator/app/command_line.h"
#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/configurator_program.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/http_version_checker.h"
#include "configurator/shell/ui/user_workspace.h"
#include "configurator/shell/workspace.h"
#include "configurator/pgn/pgn_database.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (const auto status = run_command_line(argc, argv)) return *status;
    QApplication app(argc, argv);

    std::vector<std::string> arguments;
    const QStringList given = QApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given[i].toStdString());
    const WorkspaceArgument workspace = parse_workspace_argument(arguments);
    if (!workspace.error.empty()) {
        std::fprintf(stderr, "%s\n", workspace.error.c_str());
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Orchestor"));
    const std::filesystem::path folder = workspace.folder ? *workspace.folder : workspace_without_option();

    const MakerSite::Setting maker = MakerSite::from_settings(arguments, std::getenv(MakerSite::Environment_Variable));
    if (!maker.error.empty()) {
        std::fprintf(stderr, "%s\n", maker.error.c_str());
        return 2;
    }
    if (!maker.warning.empty()) std::fprintf(stderr, "%s\n", maker.warning.c_str());

    // One state, one set of message boxes, one version check, for the whole run.
    AppState state;
    state.Path_Program = QApplication::applicationDirPath().toStdString();
    state.Pgn_Database = load_pgn_database(pgn_database_path(state.Path_Program));
    QtDialogs dialogs;
    HttpVersionChecker checker(maker.site);

    ConfiguratorProgram program(state, folder, dialogs, checker, maker.site);
    TFOrchestoreFirmWare& main_window = program.main_window();
    main_window.show();
    return app.exec();
}
