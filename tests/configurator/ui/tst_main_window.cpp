/*
 * Drives the configurator's main window through real clicks and checks what the user would see,
 * what ends up in the shared state and what reaches the settings file. Each test gets a fresh
 * temporary workspace and builds the window with start(), optionally from a prepared
 * Orchestor.xml. Messages and opened addresses go to a recording object, and the version answer
 * comes from a fixed checker, so results can be compared directly. Modal windows are answered by a
 * handler set before the click, or replaced by scripted windows. Folders and settings that matter
 * at start-up must exist before start() runs.
 */
#include "configurator/shell/settings_file.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/main_window.h"
#include "configurator/shell/ui/new_project_window.h"
#include "configurator/shell/ui/open_conf_window.h"
#include "configurator/shell/ui/standard_texts.h"
#include "configurator/shell/ui/version_checker.h"

#include "support/temp_dir.h"
#include "support/ui/widget_lookup.h"
#include "support/ui/modal_handler.h"
#include "support/ui/recording_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QtTest>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Answers the version question as told, at once.
class FixedChecker final : public VersionChecker {
public:
    bool newer = false;
    int calls = 0;
    void Check_Version(std::function<void(bool)> done) override
    {
        // The answer is given before Check_Version() returns, so a test can look at the window
        // right after triggering a check, without waiting for events.
        ++calls;
        done(newer);
    }
};

// Stands in for a window of the program: when shown it runs `on_show` and
// then closes with the given answer.
class ScriptedWindow final : public ConfiguratorWindow {
public:
    // Without `on_show` the window only counts its showings and closes; `accept` decides whether
    // it ends with Accepted or Rejected.
    explicit ScriptedWindow(bool accept, std::function<void()> on_show = {})
        : accept_(accept), on_show_(std::move(on_show)) {}
    void Set_Lang() override { ++set_lang_calls; }
    int set_lang_calls = 0;
    int shown = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        ConfiguratorWindow::showEvent(event);
        ++shown;
        if (on_show_) on_show_();
        // The close is queued instead of done here, so that it runs from the event loop once
        // showing has finished, and a modal caller gets its answer the normal way.
        QTimer::singleShot(0, this, [this] { done(accept_ ? Accepted : Rejected); });
    }

private:
    bool accept_;
    std::function<void()> on_show_;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The helpers above the slots are not run as tests,
// because they are not slots.
class TstMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<FixedChecker> checker;
    // Declared after the state, dialogs and checker it is built with, so it is destroyed before
    // them when the test object goes away.
    std::unique_ptr<TFOrchestoreFirmWare> window;
    ModalHandler modal;

    // Builds the main window with the New and Open windows attached; every other entry of
    // ProgramWindows stays as default constructed, and tests that need one fill it in through
    // windows() afterwards.
    void start(const std::string& settings_file = {})
    {
        // The file must be in place before the window is built, because the remembered project and
        // the update switches already show their effect when start() returns. An empty string
        // writes no file, which gives a first start.
        if (!settings_file.empty()) spit(*dir / "Orchestor.xml", settings_file);
        window = std::make_unique<TFOrchestoreFirmWare>(*state, dir->path(), *dialogs, checker.get());
        ProgramWindows windows;
        windows.FNew_Project = new TFNew_Project(*state, *dialogs, window.get());
        windows.FOpenConf = new TFOpenConf(*state, window.get());
        window->set_windows(windows);
    }
    // Builds a settings file by plain joining, so `project` must hold no characters that are
    // special in XML. The switches are the texts "0" and "1", both off unless given;
    // remembering("", "1", "1") means no project and both on.
    static std::string remembering(const std::string& project, const char* internet = "0", const char* update = "0")
    {
        return "<Conf_Settings><lastproj><projectname>" + project + "</projectname></lastproj>"
               "<lastinternet><enable_internet>" + internet + "</enable_internet><enable_update>" + update +
               "</enable_update></lastinternet></Conf_Settings>";
    }
    QString label(const char* name) { return child<QLabel>(window.get(), name)->text(); }
    // Sends a real mouse click to the middle of the button, so the tests show the window first. If
    // the click opens a modal window, this returns only after that window has closed.
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(window.get(), name), Qt::LeftButton); }

private slots:
    // Runs before every test and before every data row, so no row sees the folders, settings or
    // recorded messages of the one before it.
    void init()
    {
        dir = std::make_unique<TempDir>();
        state = std::make_unique<AppState>();
        dialogs = std::make_unique<RecordingDialogs>();
        checker = std::make_unique<FixedChecker>();
        modal = ModalHandler{};
    }
    void cleanup()
    {
        QVERIFY(!modal.missed);
        window.reset();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // width/height 0: not fixed
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // An empty text means that the caption is not compared, as for the picture-sized 50 by 50
        // buttons. An empty hint is compared, so such a control must have no tooltip.
        const struct {
            const char* name;
            QRect rect;
            bool visible;
            const char* text;
            const char* hint;
        } rows[] = {
            {"L_SW_Code", {16, 8, 0, 0}, true, "SW40918", ""},
            {"L_SW_Desc", {16, 42, 0, 0}, true, "NMEA 2000 / PROFIBUS Slave - Converter", ""},
            {"LL_Update", {208, 19, 0, 0}, false, "", ""},
            {"Btn_Info", {516, 8, 50, 50}, true, "", "Information"},
            {"Btn_Opz", {574, 8, 50, 50}, true, "", "Options"},
            {"Btn_Close", {632, 8, 50, 50}, true, "", "Close Configurator"},
            {"Shape2", {80, 70, 348, 36}, true, "", ""},
            {"L_Begin", {16, 84, 0, 0}, true, "Begin", ""},
            {"L_Name_Conf", {87, 75, 0, 0}, true, "None Configuration Opened ", ""},
            {"L_Name_Conf_L2", {87, 88, 0, 0}, true, "Use Step1 to open or create new configuration", ""},
            {"L_Step_1", {16, 128, 0, 0}, true, "Step 1", ""},
            {"L_Step_6", {16, 348, 0, 0}, true, "Step 6", ""},
            {"L_Step_7", {16, 392, 0, 0}, false, "Step 7", ""},
            {"L_Step_8", {16, 436, 0, 0}, false, "Step 8", ""},
            {"Btn_New", {80, 112, 170, 36}, true, "New Configuration", "Create a new configuration for the device"},
            {"Btn_Open", {258, 112, 170, 36}, true, "Open Configuration", "Open an exists configuration"},
            {"Btn_Prm_Gen", {80, 156, 170, 36}, true, "Set Communication", "Set the main parameters of Protocols"},
            {"Btn_Receive_Frames", {80, 200, 170, 36}, true, "Receive Frames",
             "Insert the list of NMEA 2000 Receive frames to acquire"},
            {"Btn_Transmit_Frames", {80, 244, 170, 36}, true, "Transmit Frames",
             "Insert the list of NMEA 2000 Transmit Frames to send"},
            {"Btn_PROFIBUS_GSD", {80, 288, 170, 36}, true, "PROFIBUS GSD",
             "Create the relevant PROFIBUS GSD file to the configuration"},
            {"Btn_CreateBin", {80, 332, 170, 36}, true, "Update Device",
             "Update the actual Firmware and/or Configuration in the device"},
            {"Btn_Data_Map", {258, 288, 170, 36}, true, "Data Map",
             "Show where each value of the configuration lies in the PROFIBUS data"},
            {"Btn_Compile", {258, 332, 170, 36}, true, "Compile", "Write the configuration image bin/bank.bin of the project"},
            {"Shape1", {10, 383, 674, 1}, true, "", ""},
            {"L_Vantrel", {565, 348, 0, 0}, true, "www.vantrel.com", ""},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.rect << r.visible << QString::fromUtf8(r.text)
                                  << QString::fromUtf8(r.hint);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        start();
        window->show();
        QWidget* control = child<QWidget>(window.get(), name.toLatin1().constData());
        QCOMPARE(control->pos(), geometry.topLeft());
        // The position is checked for every row, but the size only where the table gives one: {16,
        // 8, 0, 0} fixes just the corner, {80, 112, 170, 36} both.
        if (geometry.width() > 0) QCOMPARE(control->size(), geometry.size());
        // isVisible() is also false for a child of a hidden window, so this depends on the show()
        // above.
        QCOMPARE(control->isVisible(), visible);
        if (auto* l = qobject_cast<QLabel*>(control); l && !text.isEmpty()) QCOMPARE(l->text(), text);
        // Button captions are compared through caption_without_mnemonic(), since Qt marks the
        // shortcut letter inside the text with '&'; label texts are compared as they are.
        if (auto* b = qobject_cast<QAbstractButton*>(control); b && !text.isEmpty())
            QCOMPARE(caption_without_mnemonic(b->text()), text);
        QCOMPARE(control->toolTip(), hint);
    }

    void window_frame()
    {
        start();
        QCOMPARE(window->size(), QSize(694, 484));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vantrel - Configurator SW40918 - NMEA 2000 / PROFIBUS Slave "));
        // start() creates none of these three folders itself; building the window in an empty
        // workspace has to.
        QVERIFY(fs::is_directory(*dir / "MASTER") && fs::is_directory(*dir / "PROJECTS") &&
                fs::is_directory(*dir / "LANGUAGE"));
    }

    void project_labels_data()
    {
        QTest::addColumn<bool>("folder_exists");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("open") << true << "Boat" << "Opened Configuration of the Converter : " << "Boat";
        QTest::newRow("folder gone") << false << "Boat" << "None Configuration Opened "
                                     << "Use Step1 to open or create new configuration";
        QTest::newRow("none remembered") << false << "" << "None Configuration Opened "
                                         << "Use Step1 to open or create new configuration";
    }
    void project_labels()
    {
        QFETCH(bool, folder_exists);
        QFETCH(QString, remembered);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The folder must exist before start(), where the remembered name is looked up. With
        // "Boat" and its folder present the labels name the project; with the same name and no
        // folder they read as if nothing had been remembered.
        if (folder_exists) fs::create_directories(*dir / "PROJECTS" / remembered.toStdString());
        start(remembering(remembered.toStdString()));
        QCOMPARE(label("L_Name_Conf"), first);
        QCOMPARE(label("L_Name_Conf_L2"), second);
    }

    void project_steps_without_project_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* name : {"Btn_Prm_Gen", "Btn_Receive_Frames", "Btn_Transmit_Frames", "Btn_PROFIBUS_GSD",
                                 "Btn_CreateBin", "Btn_Data_Map"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void project_steps_without_project()
    {
        QFETCH(QString, button);
        start(remembering("Gone")); // the remembered folder was deleted
        int hooks = 0;
        // Set after start(), because set_windows() in there installs a new set. The two hooks
        // share one counter, so a single comparison with 0 shows that neither ran, whichever
        // button was pressed.
        window->windows().Create_GSD = [&] { ++hooks; };
        window->windows().Update_Device = [&] { ++hooks; };
        window->show();
        click(button.toLatin1().constData());
        // Compares the whole list, so the click must give this message exactly once and no other
        // error with it.
        QCOMPARE(dialogs->errors(), QStringList{QStringLiteral("Project not valid")});
        QCOMPARE(hooks, 0);
    }

    void project_steps_with_project_run_their_hooks()
    {
        fs::create_directories(*dir / "PROJECTS" / "Boat");
        start(remembering("Boat"));
        // A list and not a counter, so that the comparison also proves which button ran which hook
        // and in what order.
        QStringList ran;
        window->windows().Create_GSD = [&] { ran << "gsd"; };
        window->windows().Update_Device = [&] { ran << "update"; };
        window->show();
        click("Btn_PROFIBUS_GSD");
        click("Btn_CreateBin");
        click("Btn_Prm_Gen"); // no such window yet: nothing happens
        QCOMPARE(ran, (QStringList{"gsd", "update"}));
        QVERIFY(dialogs->shown.empty());
    }

    void new_project_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // empty: created
        QTest::newRow("empty") << "" << "Error! Name Project is not valid";
        // The folder made by the test is "TEST", so the name "test" is refused only if the
        // comparison ignores case, whatever the file system itself does.
        QTest::newRow("exists other case") << "test"
                                           << "Error! Name project is not valid because directory already exists";
        QTest::newRow("separator") << "a/b" << "Error! Name project is not valid\nA name cannot contain '/'";
        QTest::newRow("good") << "Boat" << "";
    }
    void new_project()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        fs::create_directories(*dir / "PROJECTS" / "TEST");
        start();
        window->show();
        bool stayed_open = false;
        // Set up before the click, because click() does not return while the New window is open;
        // the lambda does the user's part from inside.
        modal.on_next_modal([&](QDialog* dialog) {
            child<QLineEdit>(dialog, "E_New_Proj")->setText(name);
            QTest::mouseClick(child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
            // Read straight after OK and before Cancel is pressed: a refused name leaves the
            // window open for another try, a good one closes it.
            stayed_open = dialog->isVisible();
            // A window that stayed open must be closed here, otherwise the click on Btn_New would
            // never return.
            if (stayed_open) QTest::mouseClick(child<QPushButton>(dialog, "Btn_Cancel"), Qt::LeftButton);
        });
        click("Btn_New");
        QVERIFY(modal.handled);
        if (error.isEmpty()) {
            QVERIFY(!stayed_open);
            QVERIFY(dialogs->shown.empty());
            // Creating a project makes its bin subfolder too, not just the project folder.
            QVERIFY(fs::is_directory(*dir / "PROJECTS" / "Boat" / "bin"));
            QCOMPARE(label("L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
            QCOMPARE(label("L_Name_Conf_L2"), QStringLiteral("Boat"));
            // The state must point into the new project at once, not just the labels, as the paths
            // for its files are taken from there.
            QCOMPARE(state->File_ParGen, *dir / "PROJECTS" / "Boat" / "ParGen.xml");
        } else {
            QVERIFY(stayed_open);
            QCOMPARE(dialogs->errors(), QStringList{error});
            QCOMPARE(label("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
            QVERIFY(!state->project_open());
        }
    }

    void open_project_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("press_ok");
        QTest::addColumn<QString>("open_after"); // empty: none open
        QTest::newRow("ok keeps the preselected open project") << QStringList{"Alpha", "beta"} << true << "Alpha";
        QTest::newRow("ok with an empty list closes the project") << QStringList{} << true << "";
        QTest::newRow("cancel changes nothing") << QStringList{"Alpha", "beta"} << false << "Alpha";
    }
    void open_project()
    {
        QFETCH(QStringList, folders);
        QFETCH(bool, press_ok);
        QFETCH(QString, open_after);
        // Created before start() so that the remembered project is really open when the Open
        // window comes up. The settings say "alpha" and the folder is "Alpha", so the match has to
        // ignore case.
        fs::create_directories(*dir / "PROJECTS" / "Alpha");
        start(remembering("alpha"));
        // Brings the folders to what the row wants after the project was opened. In the row with
        // the empty list, "Alpha" is open in the state but gone from disk by the time Btn_Open is
        // pressed.
        for (const QString& f : {QStringLiteral("Alpha"), QStringLiteral("beta")})
            if (!folders.contains(f)) fs::remove(*dir / "PROJECTS" / f.toStdString());
            else fs::create_directories(*dir / "PROJECTS" / f.toStdString());
        window->show();
        modal.on_next_modal([&](QDialog* dialog) {
            QTest::mouseClick(child<QPushButton>(dialog, press_ok ? "Btn_OK" : "Btn_Cancel"), Qt::LeftButton);
        });
        click("Btn_Open");
        QVERIFY(modal.handled);
        // With nothing to choose, OK leaves no project open: the path of the parameter file is
        // emptied and the labels return to their starting texts.
        if (open_after.isEmpty()) {
            QVERIFY(!state->project_open());
            QCOMPARE(label("L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
            QVERIFY(state->File_ParGen.empty());
        } else {
            // The open path carries the spelling of the folder on disk, "Alpha", not that of the
            // settings, "alpha".
            QCOMPARE(QString::fromStdString(state->Proj_Path.filename().string()), open_after);
            QCOMPARE(state->File_ParGen, state->Proj_Path / "ParGen.xml");
        }
        // Cancel must not even rewrite the remembered name to the spelling of the folder.
        if (!press_ok) QCOMPARE(state->Conf_Settings.projectname, std::string("alpha"));
    }

    void open_project_picks_another_one()
    {
        fs::create_directories(*dir / "PROJECTS" / "Only");
        start();
        window->show();
        modal.on_next_modal([&](QDialog* dialog) {
            auto* list = child<QListWidget>(dialog, "ListBox1");
            // No project is remembered here, yet the first row is already selected, so pressing OK
            // alone opens "Only".
            QCOMPARE(list->currentRow(), 0);
            QTest::mouseClick(child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
        });
        click("Btn_Open");
        QCOMPARE(state->Proj_Path, *dir / "PROJECTS" / "Only");
        QCOMPARE(label("L_Name_Conf_L2"), QStringLiteral("Only"));
    }

    void open_project_with_a_folder_name_that_is_not_utf8()
    {
        // The single byte E0 at the end is not valid UTF-8, so turning the name into a QString and
        // back as UTF-8 would change it. The escape must stay last in the literal, as hex digits
        // after it would be read as part of it.
        const std::string latin1 = "Nave\xE0"; // "Navea" with a grave accent, Latin-1
        fs::create_directories(*dir / "PROJECTS" / latin1);
        start();
        window->show();
        modal.on_next_modal([&](QDialog* dialog) {
            QTest::mouseClick(child<QPushButton>(dialog, "Btn_OK"), Qt::LeftButton);
        });
        click("Btn_Open");
        // Fails if the name was altered on its way through the list, because no folder with the
        // altered name exists.
        QVERIFY(fs::is_directory(state->Proj_Path));
        QCOMPARE(state->Proj_Path, *dir / "PROJECTS" / latin1);
        // The Open window offers it among the recent projects from now on.
        QCOMPARE(state->Conf_Settings.recent_projects.front(), latin1);
    }

    void change_language_refreshes_every_window()
    {
        start();
        // Puts texts straight into the table instead of loading a language file; the call without
        // a name then has to show what the table holds. STR12 and STR9 land in the main window,
        // STR100 and STR200 in the titles of the New and Open windows.
        state->Lang_Table.apply_lines({"STR12 = Nuova", "STR9 = Nessuna", "STR100 = Crea", "STR200 = Apri"});
        window->Change_Language();
        QCOMPARE(caption_without_mnemonic(child<QPushButton>(window.get(), "Btn_New")->text()), QStringLiteral("Nuova"));
        QCOMPARE(label("L_Name_Conf"), QStringLiteral("Nessuna"));
        QCOMPARE(window->windows().FNew_Project->windowTitle(), QStringLiteral("Crea"));
        QCOMPARE(window->windows().FOpenConf->windowTitle(), QStringLiteral("Apri"));
    }

    // Qt's own button texts follow the chosen language; a language without a
    // Qt translation, and English, keep the English buttons.
    void standard_buttons_speak_the_chosen_language()
    {
        if (!QFile::exists(StandardTexts::folder() + "/qtbase_it.qm"))
            QSKIP("Qt's Italian translation (qt6-translations-l10n) is not installed");
        start();
        // Asks the installed Qt translators for a text under the context Qt uses for its standard
        // buttons. With no matching translator it returns the source text, "&Yes", which is how
        // the English case is recognised.
        const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
        window->Change_Language("Italiano");
        QCOMPARE(yes(), QStringLiteral("&S\u00ec"));
        window->Change_Language("Zulu");
        QCOMPARE(yes(), QStringLiteral("&Yes"));
        // Back to Italian first, so that the change to English starts from translated buttons;
        // straight after "Zulu" they were English already and the check would prove nothing.
        window->Change_Language("Italiano");
        window->Change_Language("English");
        QCOMPARE(yes(), QStringLiteral("&Yes"));
    }

    void options_ok_saves_and_arms_the_timer_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("switches_on");
        QTest::newRow("ok, both on") << true << true;
        QTest::newRow("ok, both off") << true << false;
        QTest::newRow("cancel") << false << true;
    }
    void options_ok_saves_and_arms_the_timer()
    {
        QFETCH(bool, ok);
        QFETCH(bool, switches_on);
        // Both switches start on, so the timer runs beforehand and the row with both off can show
        // that it is stopped.
        start(remembering("", "1", "1")); // armed from the start
        auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer_Update"));
        QVERIFY(timer->isActive());
        fs::remove(*dir / "Orchestor.xml"); // read; now see whether it is written again
        // Plays the options window: it changes the switches while shown, then closes with OK or
        // Cancel according to the row.
        ScriptedWindow options(ok, [&] {
            state->Conf_Settings.enable_internet = switches_on;
            state->Conf_Settings.enable_update = switches_on;
        });
        window->windows().FSoftOptions = &options;
        window->show();
        click("Btn_Opz");
        QCOMPARE(options.shown, 1);
        QCOMPARE(fs::exists(*dir / "Orchestor.xml"), ok);
        // After OK the timer follows the switches: on gives true, off gives false || false, so it
        // stops. After Cancel it keeps running as before.
        QCOMPARE(timer->isActive(), !ok || switches_on);
        // `options` lives on this function's stack while the main window lives until cleanup(), so
        // the pointer must be taken out before returning.
        window->windows().FSoftOptions = nullptr;
    }

    void about_and_language_reach_the_other_windows()
    {
        start();
        ScriptedWindow about(true), par_gen(true), boot(true);
        window->windows().FAbout = &about;
        window->windows().FParGen = &par_gen;
        window->windows().FBootCAN = &boot;
        window->show();
        click("Btn_Info");
        QCOMPARE(about.shown, 1);
        window->Change_Language();
        // Exactly one call each: the windows are put in through windows(), opening the About box
        // adds none, and one Change_Language() reaches all three.
        QCOMPARE(par_gen.set_lang_calls, 1);
        QCOMPARE(boot.set_lang_calls, 1);
        QCOMPARE(about.set_lang_calls, 1); // the About box follows the language too
        // Takes the three stack windows out of the main window before they are destroyed at the
        // end of this function.
        window->set_windows({});
    }

    void closing_writes_the_settings()
    {
        fs::create_directories(*dir / "PROJECTS" / "Boat");
        start(remembering("Gone", "1", "0") + "<extra/>");
        // Changed only in memory, so finding this value in the file proves that closing wrote the
        // current state and not the text that was read.
        state->Conf_Settings.ipaddress = "10.1.1.1";
        window->show();
        click("Btn_Close");
        QVERIFY(!window->isVisible());
        // Read back into a fresh object, so the values compared below come from the file and not
        // from the running state.
        ConfSettings saved;
        QCOMPARE(Load_Setting(*dir / "Orchestor.xml", saved).status, SettingsLoadStatus::Loaded);
        QCOMPARE(saved.projectname, std::string("Gone")); // written back though its folder is gone
        QCOMPARE(saved.ipaddress, std::string("10.1.1.1"));
        QVERIFY(saved.enable_internet);
        QVERIFY(!saved.enable_update);
    }

    void closing_when_the_settings_cannot_be_written()
    {
        start();
        // Made after start(), so reading the settings is not affected and only the write on
        // closing fails.
        fs::create_directory(*dir / "Orchestor.xml"); // a folder where the file must go
        window->show();
        // close() returns true only if the window accepted it: a failed write is reported once but
        // must not keep the user in the program.
        QVERIFY(window->close());
        QCOMPARE(dialogs->errors().size(), 1);
        QVERIFY(dialogs->errors().front().contains("Orchestor.xml"));
        QVERIFY(!window->isVisible());
    }

    void damaged_settings_are_reported_once_after_showing()
    {
        // The elements are never closed, so the file cannot be read as XML. start() must not
        // report that yet, as the window is not on screen.
        start("<Conf_Settings><lastproj>");
        QVERIFY(dialogs->shown.empty());
        window->show();
        // The report comes from the event loop after show(), so this keeps handling events until
        // it arrives or the time runs out.
        QTRY_COMPARE(dialogs->errors().size(), 1);
        QVERIFY(dialogs->errors().front().contains("Orchestor.xml"));
        window->hide();
        window->show();
        // Gives a second report, queued by showing the window again, time to turn up; without the
        // wait the check below would pass too early.
        QTest::qWait(50);
        QCOMPARE(dialogs->errors().size(), 1);
        QCOMPARE(label("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    }

    void update_timer_data()
    {
        QTest::addColumn<QString>("internet");
        QTest::addColumn<QString>("update");
        QTest::addColumn<bool>("armed");
        QTest::newRow("both on") << "1" << "1" << true;
        QTest::newRow("internet only") << "1" << "0" << false;
        QTest::newRow("update only") << "0" << "1" << false;
        QTest::newRow("neither") << "0" << "0" << false;
    }
    void update_timer()
    {
        QFETCH(QString, internet);
        QFETCH(QString, update);
        QFETCH(bool, armed);
        start(remembering("", internet.toLatin1().constData(), update.toLatin1().constData()));
        auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer_Update"));
        QVERIFY(timer);
        QCOMPARE(timer->isActive(), armed);
        // The first check is due one minute after the start (60000 ms). The interval is set in
        // every row, even where the timer is not running.
        QCOMPARE(timer->interval(), 60000);
        QCOMPARE(checker->calls, 0); // no check at start-up itself
    }

    void version_check_shows_and_hides_the_link()
    {
        start(remembering("", "1", "1"));
        window->show();
        auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer_Update"));
        auto* link = child<QLabel>(window.get(), "LL_Update");
        checker->newer = true;
        // Called directly instead of waiting a minute for the timer; the checker answers within
        // the call, so the link can be checked on the next line.
        window->Timer_UpdateTimer();
        QVERIFY(link->isVisible());
        QCOMPARE(link->text(), QStringLiteral("<a href=\"http://www.vantrel.com/Home/download/download.asp#DV40918\">"
                                              "New Version Available. Click Here for more Details</a>"));
        QVERIFY(timer->isActive());
        // After the first check the pause grows from one minute to two hours: 7200000 ms = 2 * 60
        // * 60 * 1000.
        QCOMPARE(timer->interval(), 7200000);
        // Emits the label's signal directly, which spares finding the place of the link inside the
        // rich text.
        emit link->linkActivated(QStringLiteral("http://www.vantrel.com/Home/download/download.asp#DV40918"));
        QCOMPARE(dialogs->opened_urls.size(), 1);

        // A later answer of "nothing newer" must take the link away again, while the timer goes on
        // for the next check.
        checker->newer = false;
        window->Timer_UpdateTimer();
        QVERIFY(!link->isVisible());
        QVERIFY(timer->isActive());
        QCOMPARE(checker->calls, 2);
    }

    void maker_link_opens_the_home_page()
    {
        start();
        window->show();
        // This label carries no link markup in its text, so the click on the label itself has to
        // open the page.
        QTest::mouseClick(child<QLabel>(window.get(), "L_Vantrel"), Qt::LeftButton);
        QCOMPARE(dialogs->opened_urls,
                 QStringList{QStringLiteral("http://www.vantrel.com/HOME/default.asp?frompg=SW40918")});
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
