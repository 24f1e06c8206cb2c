#include "configurator/app/command_line.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/main_window.h"
#include "configurator/shell/ui/new_project_window.h"
#include "configurator/shell/ui/open_conf_window.h"
#include "configurator/shell/ui/version_checker.h"
#include "configurator/shell/workspace.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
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
    const std::filesystem::path folder =
        workspace.folder ? *workspace.folder : std::filesystem::path(QApplication::applicationDirPath().toStdString());

    // One state, one set of message boxes, for the whole run.
    AppState state;
    QtDialogs dialogs;
    NoVersionChecker no_check;

    // The main window first: its creation fills the string table the others read.
    TFOrchestoreFirmWare main_window(state, folder, dialogs, &no_check);
    ProgramWindows windows;
    windows.FNew_Project = new TFNew_Project(state, dialogs, &main_window);
    windows.FOpenConf = new TFOpenConf(state, &main_window);
    main_window.set_windows(windows);

    main_window.show();
    return app.exec();
}
