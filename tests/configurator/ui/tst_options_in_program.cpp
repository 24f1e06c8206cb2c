// The options window and the About box as the program wires them to the main
// window: the shipped languages, the settings file and the update timer.
#include "configurator/shell/settings_file.h"
#include "configurator/shell/ui/about_window.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/main_window.h"
#include "configurator/shell/ui/soft_options_window.h"
#include "configurator/shell/ui/version_checker.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A workspace with the shipped languages, its main window and the two
// windows of this area.
struct Program {
    // Members are destroyed in reverse order, so the main window goes first, while the state, the
    // dialogs and the folder it works with still exist.
    TempDir dir;
    AppState state;
    RecordingDialogs dialogs;
    NoVersionChecker no_check;
    std::unique_ptr<TFOrchestoreFirmWare> main;
    TFSoftOptions* options = nullptr;
    bool options_missed = false;

    explicit Program(const std::string& settings = {})
    {
        // Languages and settings are both in place before the main window is built, so a stored
        // language can take effect from the very start.
        fs::copy(fs::path(ORCH_SOURCE_DIR) / "LANGUAGE", dir / "LANGUAGE", fs::copy_options::recursive);
        if (!settings.empty()) spit(dir / "Orchestor.xml", settings);
        main = std::make_unique<TFOrchestoreFirmWare>(state, dir.path(), dialogs, &no_check);
        ProgramWindows windows;
        windows.FAbout = new TFAbout(state, dialogs, MakerSite{}, main.get());
        // The callback lets a choice in the options window change the whole program. It keeps
        // `this`, so a Program must stay where it was built and not be copied or moved.
        options = new TFSoftOptions(state, dialogs, no_check, MakerSite{}, [this](const std::string& language) { main->Change_Language(language); },
                                    main.get());
        windows.FSoftOptions = options;
        main->set_windows(windows);
        main->show();
    }

    // Returns null if no child has that name and type. The type need not be a widget:
    // timer_armed() uses it to find a QTimer.
    template <class W = QWidget>
    W* in_main(const char* name) const { return main->findChild<W*>(QString::fromLatin1(name)); }
    template <class W = QWidget>
    W* in_options(const char* name) const { return options->findChild<W*>(QString::fromLatin1(name)); }
    bool timer_armed() const { return in_main<QTimer>("Timer_Update")->isActive(); }

    // Presses Btn_Opz and runs `act` in the modal options window; `act`
    // closes it. A window that never comes, or stays open, fails the test
    // instead of hanging it.
    void use_options(std::function<void()> act)
    {
        // The click at the end does not return while the options window is open, so `act` has to
        // run from inside its event loop, through a timer started before the click.
        auto* poll = new QTimer;
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, poll, [=, this] {
            if (options->isVisible()) {
                // Stopped before `act` runs, since `act` may handle events and must not be started
                // a second time by the next tick. deleteLater() is used because the timer is still
                // busy calling this function.
                poll->stop();
                poll->deleteLater();
                act();
                if (options->isVisible()) {
                    options_missed = true;
                    // Ends the modal loop when `act` forgot to close the window; otherwise the
                    // click below would never return.
                    options->reject();
                }
            } else if (started->elapsed() > 10000) {
                poll->stop();
                poll->deleteLater();
                options_missed = true;
            }
        });
        poll->start(10);
        QTest::mouseClick(in_main<QAbstractButton>("Btn_Opz"), Qt::LeftButton);
    }

    // Reads the file anew instead of looking at `state`, so a test sees what was stored and not
    // what is only held in memory.
    ConfSettings saved() const
    {
        ConfSettings settings;
        Load_Setting(dir / "Orchestor.xml", settings);
        return settings;
    }
};

std::string settings_with(bool internet, bool update)
{
    return std::string("<Conf_Settings><lastinternet><enable_internet>") + (internet ? "1" : "0") +
           "</enable_internet><enable_update>" + (update ? "1" : "0") + "</enable_update></lastinternet></Conf_Settings>";
}

} // namespace

class TestOptionsInProgram : public QObject {
    Q_OBJECT
private slots:
    void ok_saves_switches_and_sets_timer_data();
    void ok_saves_switches_and_sets_timer();
    void cancel_takes_the_language_back_ok_keeps_it_for_the_next_start();
    void main_window_starts_in_stored_language();
};

void TestOptionsInProgram::ok_saves_switches_and_sets_timer_data()
{
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("armed");
    QTest::newRow("both on") << true << true << true;
    QTest::newRow("internet only") << true << false << false;
    // The tick of the disabled box is stored, yet the timer stays off.
    QTest::newRow("update ticked, internet off") << false << true << false;
}

void TestOptionsInProgram::ok_saves_switches_and_sets_timer()
{
    QFETCH(bool, internet);
    QFETCH(bool, update);
    QFETCH(bool, armed);
    // Start with both on: the timer runs from the start.
    Program program(settings_with(true, true));
    QVERIFY(program.timer_armed());

    // click() toggles a box, so this relies on both being ticked at the start. CB_Update is
    // handled first, because it is disabled once CB_En_Con is off, and a click on a disabled box
    // does nothing.
    program.use_options([&] {
        if (!update) program.in_options<QCheckBox>("CB_Update")->click();
        if (!internet) program.in_options<QCheckBox>("CB_En_Con")->click();
        program.in_options<QAbstractButton>("Btn_OK")->click();
    });
    QVERIFY(!program.options_missed);
    // The timer needs both switches: internet on with update off stops it, and so does update on
    // with internet off.
    QCOMPARE(program.timer_armed(), armed);
    const ConfSettings saved = program.saved();
    QCOMPARE(saved.enable_internet, internet);
    QCOMPARE(saved.enable_update, update);
}

void TestOptionsInProgram::cancel_takes_the_language_back_ok_keeps_it_for_the_next_start()
{
    Program program;
    auto pick_italian = [&] {
        // indexOf() gives -1 for a missing language, which makes slot 0 and fails the check below.
        // The labels count from 1, so index 2 belongs to L_L3.
        const int slot = program.options->SL_Languages.indexOf("Italiano.lng") + 1;
        QVERIFY(slot > 0);
        // Prepares the reply to the question that picking a language brings up; it is set again
        // for each pick.
        program.dialogs.answers = {true};
        QTest::mouseClick(program.in_options<QLabel>(("L_L" + std::to_string(slot)).c_str()), Qt::LeftButton);
    };
    program.use_options([&] {
        pick_italian();
        // Every window follows at once, this one included.
        QCOMPARE(caption_without_mnemonic(program.in_options<QAbstractButton>("Btn_OK")->text()), QString("OK"));
        QCOMPARE(caption_without_mnemonic(program.in_options<QAbstractButton>("Btn_Cancel")->text()), QString("Annulla"));
        QCOMPARE(caption_without_mnemonic(program.in_main<QAbstractButton>("Btn_New")->text()), QString("Nuova configurazione"));
        QCOMPARE(program.in_main<QLabel>("L_Begin")->text(), QString("Inizio"));
        program.in_options<QAbstractButton>("Btn_Cancel")->click();
    });
    QVERIFY(!program.options_missed);
    // Cancel: the whole program is back in English, and nothing was stored.
    QCOMPARE(caption_without_mnemonic(program.in_main<QAbstractButton>("Btn_New")->text()), QString("New Configuration"));
    QCOMPARE(program.in_main<QLabel>("L_Name_Conf")->text(), QString("None Configuration Opened "));
    QCOMPARE(program.main->windowTitle(), QString("Vantrel - Configurator SW40918 - NMEA 2000 / PROFIBUS Slave "));
    QCOMPARE(program.state.Conf_Settings.language, std::string("English"));
    // The program was started without a settings file, so the file would exist here only if
    // picking or cancelling had written it.
    QVERIFY(!fs::exists(program.dir / "Orchestor.xml"));

    program.use_options([&] {
        pick_italian();
        program.in_options<QAbstractButton>("Btn_OK")->click();
    });
    QVERIFY(!program.options_missed);
    // Stored as the plain language name, without the ".lng" of the list entry.
    QCOMPARE(program.saved().language, std::string("Italiano"));
    QCOMPARE(program.in_main<QLabel>("L_Begin")->text(), QString("Inizio"));

    // The next start, on the same workspace, is in Italian.
    AppState again;
    RecordingDialogs dialogs;
    NoVersionChecker no_check;
    // Uses a new state on the same folder, so the Italian text can only come from the saved file
    // and not from the program still running beside it.
    TFOrchestoreFirmWare restarted(again, program.dir.path(), dialogs, &no_check);
    QCOMPARE(restarted.findChild<QLabel*>("L_Begin")->text(), QString("Inizio"));
}

void TestOptionsInProgram::main_window_starts_in_stored_language()
{
    // Nothing in this test changes the language; the stored name alone must bring the Italian
    // texts.
    Program program("<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>");
    QCOMPARE(program.main->windowTitle(), QString("Vantrel - Configuratore SW40918 - NMEA 2000 / Slave PROFIBUS "));
    QCOMPARE(program.in_main<QLabel>("L_SW_Desc")->text(), QString("Convertitore NMEA 2000 / Slave PROFIBUS"));
    QCOMPARE(caption_without_mnemonic(program.in_main<QAbstractButton>("Btn_Open")->text()), QString("Apri configurazione"));
    QCOMPARE(program.in_main<QLabel>("L_Step_1")->text(), QString("Passo 1"));
    // The options window is created after the main window has read the settings, and must come up
    // in the same language.
    QCOMPARE(program.options->windowTitle(), QString("Opzioni software"));
}

QTEST_MAIN(TestOptionsInProgram)
#include "tst_options_in_program.moc"
