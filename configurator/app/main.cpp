#include "configurator/app/command_line.h"
#include "configurator/shell/maker_site.h"
#include "configurator/shell/ui/about_window.h"
#include "configurator/shell/ui/dialogs.h"
#include "configurator/shell/ui/http_version_checker.h"
#include "configurator/shell/ui/main_window.h"
#include "configurator/shell/ui/new_project_window.h"
#include "configurator/shell/ui/open_conf_window.h"
#include "configurator/shell/ui/soft_options_window.h"
#include "configurator/shell/workspace.h"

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
    const std::filesystem::path folder =
        workspace.folder ? *workspace.folder : std::filesystem::path(QApplication::applicationDirPath().toStdString());

    const MakerSite::Setting maker = MakerSite::from_settings(arguments, std::getenv(MakerSite::Environment_Variable));
    if (!maker.error.empty()) {
        std::fprintf(stderr, "%s\n", maker.error.c_str());
        return 2;
    }
    if (!maker.warning.empty()) std::fprintf(stderr, "%s\n", maker.warning.c_str());

    // One state, one set of message boxes, one version check, for the whole run.
    AppState state;
    QtDialogs dialogs;
    HttpVersionChecker checker(maker.site);

    // The main window first: its creation fills the string table the others read.
    TFOrchestoreFirmWare main_window(state, folder, dialogs, &checker);
    main_window.set_maker_links(TFOrchestoreFirmWare::MakerLinks::of(maker.site));
    ProgramWindows windows;
    windows.FNew_Project = new TFNew_Project(state, dialogs, &main_window);
    windows.FOpenConf = new TFOpenConf(state, &main_window);
    windows.FAbout = new TFAbout(dialogs, maker.site, &main_window);
    windows.FSoftOptions = new TFSoftOptions(state, dialogs, checker, maker.site,
                                             [&main_window] { main_window.Change_Language(); }, &main_window);
    main_window.set_windows(windows);

    main_window.show();
    return app.exec();
}
