// The configurator started from a read-only program folder, as a package
// installs it: its workspace goes to the user's data folder, and the About
// box names the workspace in use.
#include "configurator/shell/ui/about_window.h"
#include "configurator/shell/ui/configurator_program.h"
#include "configurator/shell/ui/version_checker.h"

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"
#include "support/ui/widget_lookup.h"

#include <csignal>

#include <QDeadlineTimer>
#include <QLabel>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

constexpr const char* Configurator = "Orchestor_NMEA2000_DOZODEZEZarar";

// The delivered folder copied from the build, every folder without write bits.
void copy_program_folder(const fs::path& to)
{
    const fs::path bin = ORCH_BIN_DIR;
    fs::create_directories(to);
    fs::copy_file(bin / Configurator, to / Configurator);
    fs::copy(bin / "LANGUAGE", to / "LANGUAGE", fs::copy_options::recursive);
    for (const fs::path& folder : {to / "LANGUAGE", to})
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
}

void make_writable(const fs::path& folder)
{
    for (const fs::path& f : {folder, folder / "LANGUAGE"})
        if (fs::exists(f)) fs::permissions(f, fs::perms::owner_write, fs::perm_options::add);
}

} // namespace

class TstReadOnlyInstall : public QObject {
    Q_OBJECT
private slots:
    void workspace_appears_in_the_users_data_folder();
    void about_box_names_the_workspace();
};

void TstReadOnlyInstall::workspace_appears_in_the_users_data_folder()
{
    TempDir dir;
    const fs::path program = dir / "lib" / "orchestor";
    copy_program_folder(program);
    fs::create_directories(dir / "home");

    ChildProcess configurator({(program / Configurator).string()},
                              {ChildProcess::Errors::Inherit, false,
                               {"QT_QPA_PLATFORM=offscreen", "HOME=" + (dir / "home").string(),
                                "XDG_DATA_HOME=" + (dir / "data").string()}});

    const fs::path workspace = dir / "data" / "Orchestor";
    QDeadlineTimer deadline(30000);
    const auto ready = [&] {
        return fs::is_directory(workspace / "MASTER") && fs::is_directory(workspace / "PROJECTS") &&
               fs::is_directory(workspace / "LANGUAGE");
    };
    while (!ready() && !deadline.hasExpired() && configurator.running()) QTest::qWait(50);
    const bool appeared = ready();
    const bool still_running = configurator.running();
    configurator.signal(SIGKILL);
    configurator.wait_exit(std::chrono::seconds(10));
    make_writable(program);

    QVERIFY2(appeared, "MASTER, PROJECTS and LANGUAGE in the user's data folder");
    QVERIFY2(still_running, "the main window stays up");
    // Nothing was made in the program folder.
    for (const char* name : {"MASTER", "PROJECTS", "Orchestor.xml"}) QVERIFY2(!fs::exists(program / name), name);
    // The shipped languages stay in the program folder, read in place.
    QVERIFY(fs::is_empty(workspace / "LANGUAGE"));
}

void TstReadOnlyInstall::about_box_names_the_workspace()
{
    TempDir dir;
    AppState state;
    RecordingDialogs dialogs;
    NoVersionChecker no_check;
    ConfiguratorProgram program(state, dir / "work space", dialogs, no_check, MakerSite{});
    auto* about = program.windows().FAbout;
    about->show();
    const QLabel* line = child<QLabel>(about, "L_Workspace");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), "Workspace : " + QString::fromStdString((dir / "work space").string()));
    QVERIFY(line->geometry().right() < about->width());
    QVERIFY(line->geometry().bottom() < about->height());

    // A path too long for the box is shortened in its middle; the tooltip keeps it whole.
    const fs::path deep = dir / std::string(300, 'x') / "workspace";
    static_cast<TFAbout*>(about)->set_workspace(deep);
    QVERIFY(line->text().startsWith("Workspace : /"));
    QVERIFY(line->text().endsWith("workspace"));
    QVERIFY(line->geometry().right() < about->width());
    QCOMPARE(line->toolTip(), QString::fromStdString(deep.string()));
}

QTEST_MAIN(TstReadOnlyInstall)
#include "tst_read_only_install.moc"
