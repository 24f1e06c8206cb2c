/*
 * Drives the CAN update window through its controls, found by object name, and checks what it
 * shows, what it hands to the update tool and what it remembers. No tool is run: the window gets
 * one callback that returns `ports` and one that records the launch in `started` and answers with
 * `tool_end`. init() rebuilds the workspace on disk and resets these members before each test, so
 * a test changes only what it needs and then makes its window. The usual path is Btn_Next on page
 * one, the boxes on page two, Btn_Update, and then a look at `started` and `dialogs`.
 */
#include "common/pace_limit.h"
#include "common/serial_ports.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/update/ui/boot_can_window.h"
#include "configurator/shell/ui/window_style.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

namespace {

// One launch as the window asked for it. The arguments stay a list, so a blank inside a path
// cannot be taken for the gap between two arguments.
struct Started {
    QString program;
    QStringList args;
};

} // namespace

class TstBootCan : public QObject {
    Q_OBJECT

    AppState state;
    // Collects what the window tells or asks the user; a question is answered from `answers`, so
    // no test waits for a click.
    RecordingDialogs dialogs;
    // Read by the port callback at the moment it is called, so a change made here shows up in an
    // open window at its next listing.
    std::vector<std::string> ports;
    std::vector<Started> started;
    // What the launch callback reports to the window. It has to be set before Btn_Update is
    // clicked, because the callback returns it at once.
    ToolRunEnd tool_end{ToolRunEnd::How::Finished, 0};
    // A pointer, so that init() can swap in a new folder for each test.
    std::unique_ptr<TempDir> dir;
    QString tools; // the workspace, with a blank in its name

    // Both callbacks capture `this` and not copies, so they see the members as they are when the
    // window calls them. A window must not outlive the test object.
    std::unique_ptr<TFBootCAN> make_window()
    {
        return std::make_unique<TFBootCAN>(
            state, dialogs, [this] { return ports; },
            [this](const QString& program, const QStringList& args) {
                started.push_back({program, args});
                return tool_end;
            });
    }

    static void click(TFBootCAN& w, const char* button) { child<QPushButton>(&w, button)->click(); }

    // Finds the control by type and object name at any depth below `w`. A wrong name ends the
    // whole test program through qFatal, so callers use the result without a null check.
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }

private slots:
    // Qt Test calls this before every test function and again before every data row. One test
    // object serves them all, so whatever is not reset here leaks into the next test.
    void init()
    {
        dir = std::make_unique<TempDir>();
        tools = QString::fromStdString((*dir / "My Tools").string());
        // The new state comes before the texts and paths below, which the assignment would
        // otherwise wipe out.
        state = AppState{};
        state.Lang_Table.Default_Lang_Table();
        state.Path_Exe = *dir / "My Tools";
        state.Path_Master = state.Path_Exe / "MASTER";
        state.Proj_Path = state.Path_Exe / "PROJECTS" / "P1";
        // P1 is the current project. "Ship One" has a blank in its name and is chosen by one row
        // of the argument test.
        for (const char* project : {"P1", "Ship One"})
            std::filesystem::create_directories(state.Path_Exe / "PROJECTS" / project / "bin");
        std::filesystem::create_directories(state.Path_Master);
        spit(state.Path_Master / "sim40918.sim", "firmware");
        for (const char* project : {"P1", "Ship One"})
            spit(state.Path_Exe / "PROJECTS" / project / "bin" / "bank.bin", std::string(4096, 'c'));
        dialogs.clear();
        ports = {"ttyS0", "ttyUSB0"};
        started.clear();
        tool_end = ToolRunEnd{ToolRunEnd::How::Finished, 0};
    }

    void creation_texts_and_defaults()
    {
        auto w = make_window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Update Device by CAN Bus"));
        QCOMPARE(w->size(), QSize(350, 263));
        QCOMPARE(child<QLabel>(w.get(), "L_SW_Code")->text(), QStringLiteral("SW40918"));
        QCOMPARE(child<QLabel>(w.get(), "L_SW_Desc")->text(), QStringLiteral("Update Device Using the CAN Bus"));
        auto* baud = child<QComboBox>(w.get(), "CB_CAN_Search");
        // The tool is given the index in this list and not the rate, so the count and both ends
        // are pinned: 0 is the search and 11 is 1000000. An item put in between would shift the
        // meaning of the number sent.
        QCOMPARE(baud->count(), 12);
        QCOMPARE(baud->itemText(0), QStringLiteral("Search Baudrate"));
        QCOMPARE(baud->itemText(11), QStringLiteral("1000000"));
        QCOMPARE(baud->currentIndex(), 0);
        for (const char* name : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
            QVERIFY2(child<QCheckBox>(w.get(), name)->isChecked(), name);
        QCOMPARE(child<QPushButton>(w.get(), "Btn_COM_List")->toolTip(), QStringLiteral("Update COM Ports List"));
        // The start button says what it will write.
        QCOMPARE(child<QPushButton>(w.get(), "Btn_Update")->text(), QStringLiteral("Write Firmware and Configuration"));
        // Wide enough for a stable port name, whose whole text is the hint.
        auto* com = child<QComboBox>(w.get(), "CB_Com");
        QVERIFY(com->width() >= 260);
        // The text is typed and not chosen, so this also shows that the hint follows the edit
        // field.
        com->setEditText(QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X1-if00-port0"));
        QCOMPARE(com->toolTip(), com->currentText());
    }

    void show_lists_ports_and_opens_page_one()
    {
        auto w = make_window();
        w->show();
        auto* com = child<QComboBox>(w.get(), "CB_Com");
        QCOMPARE(com->count(), 2);
        QCOMPARE(com->currentText(), QStringLiteral("ttyS0"));
        // A child counts as visible only if its parents are shown too, so one control from each
        // page tells which page is open.
        QVERIFY(!w->page_two_shown());
        QVERIFY(child<QComboBox>(w.get(), "CB_Com")->isVisible());
        QVERIFY(!child<QCheckBox>(w.get(), "CB_Firmware")->isVisible());

        child<QPushButton>(w.get(), "Btn_Next")->click();
        QVERIFY(w->page_two_shown());
        // With a port listed, the step to page two raises no message.
        QVERIFY(dialogs.shown.empty());
        QVERIFY(child<QCheckBox>(w.get(), "CB_Read_Conf")->isVisible());
        // Btn_Cancel belongs to page one; page two has Btn_Back in its stead.
        QVERIFY(!child<QPushButton>(w.get(), "Btn_Cancel")->isVisible());
        // Back to page 1, and forward again.
        click(*w, "Btn_Back");
        QVERIFY(!w->page_two_shown());
        QVERIFY(child<QComboBox>(w.get(), "CB_Com")->isVisible());
        click(*w, "Btn_Next");
        QVERIFY(w->page_two_shown());

        // The list is read again on the button and on every showing.
        ports = {"ttyACM0"};
        // The same window is used again, so `com` stays valid while its items are replaced.
        // Showing must also return to page one, although the window was hidden on page two.
        w->hide();
        w->show();
        QVERIFY(!w->page_two_shown());
        QCOMPARE(com->currentText(), QStringLiteral("ttyACM0"));
        ports = {"ttyUSB3", "ttyUSB4"};
        child<QPushButton>(w.get(), "Btn_COM_List")->click();
        // Two ports and not three: the new list replaces the old one instead of being added to it.
        QCOMPARE(com->count(), 2);
        QCOMPARE(com->currentText(), QStringLiteral("ttyUSB3"));
    }

    void next_refuses_empty_port()
    {
        // Cleared before the window is made, so the port box has neither an item nor a text when
        // Btn_Next is clicked.
        ports.clear();
        auto w = make_window();
        w->show();
        child<QPushButton>(w.get(), "Btn_Next")->click();
        // Comparing the whole list also proves that the message came just once.
        QCOMPARE(dialogs.errors(), QStringList{QStringLiteral("Error! Select the COM port to use for the Update")});
        QVERIFY(!w->page_two_shown());
        QVERIFY(started.empty());
    }

    // Changing the language fills the baud list anew, which takes the choice from index 8 back to
    // 0. The count must still be 12, as items added to the old ones would give more. The tick
    // boxes keep what the user set.
    void set_lang_resets_baud_keeps_ticks()
    {
        auto w = make_window();
        auto* baud = child<QComboBox>(w.get(), "CB_CAN_Search");
        baud->setCurrentIndex(8);
        child<QCheckBox>(w.get(), "CB_Read_Firm")->setChecked(false);
        w->Set_Lang();
        QCOMPARE(baud->currentIndex(), 0);
        QCOMPARE(baud->count(), 12);
        QVERIFY(!child<QCheckBox>(w.get(), "CB_Read_Firm")->isChecked());
    }

    // Qt Test runs this before init() has made the folder for the rows, so the workspace path is
    // not known yet. "<T>" holds its place and the test puts the real path in.
    void update_starts_tool_with_argument_list_data()
    {
        QTest::addColumn<QString>("port");
        // The index in the baud list, passed on as it is: 8 is sent as "8".
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("ticks"); // FW FR PW PR as 1/0
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("args");
        // The same items as one line of text. Items with a blank are quoted, and since the
        // workspace name has a blank, both file paths are quoted in every row.
        QTest::addColumn<QString>("text");
        // Paths below the test's workspace "<T>/My Tools"; the read-backs
        // follow their writes, so FR without FW is never sent.
        const QString m = QStringLiteral("<T>/MASTER/sim40918.sim");
        QTest::newRow("listed port, everything")
            << "ttyUSB0" << 0 << "1111" << "P1"
            << QStringList{"ttyUSB0", "0", "FW", "FR", "PW", "PR", m, "<T>/PROJECTS/P1/bin/bank.bin"}
            << R"(ttyUSB0 0 FW FR PW PR "<T>/MASTER/sim40918.sim" "<T>/PROJECTS/P1/bin/bank.bin")";
        // A step left out is sent as "NO" and both file paths are still sent, so there are eight
        // items whatever is ticked and each keeps its position.
        QTest::newRow("nothing ticked, index 8")
            << "ttyS0" << 8 << "0000" << "P1"
            << QStringList{"ttyS0", "8", "NO", "NO", "NO", "NO", m, "<T>/PROJECTS/P1/bin/bank.bin"}
            << R"(ttyS0 8 NO NO NO NO "<T>/MASTER/sim40918.sim" "<T>/PROJECTS/P1/bin/bank.bin")";
        // The port is not in the list and has a blank, so it must travel as one argument and be
        // quoted only in the text.
        QTest::newRow("typed path with blank, project with blank")
            << "/tmp/dev sim/link" << 11 << "1010" << "Ship One"
            << QStringList{"/tmp/dev sim/link", "11", "FW", "NO", "PW", "NO", m,
                           "<T>/PROJECTS/Ship One/bin/bank.bin"}
            << R"("/tmp/dev sim/link" 11 FW NO PW NO "<T>/MASTER/sim40918.sim" "<T>/PROJECTS/Ship One/bin/bank.bin")";
        // The ticks are "0101": both read-backs and neither write. All four items come out as
        // "NO".
        QTest::newRow("read-back asked without its write")
            << "ttyS0" << 8 << "0101" << "P1"
            << QStringList{"ttyS0", "8", "NO", "NO", "NO", "NO", m, "<T>/PROJECTS/P1/bin/bank.bin"}
            << R"(ttyS0 8 NO NO NO NO "<T>/MASTER/sim40918.sim" "<T>/PROJECTS/P1/bin/bank.bin")";
    }

    void update_starts_tool_with_argument_list()
    {
        QFETCH(QString, port);
        QFETCH(int, baud);
        QFETCH(QString, ticks);
        QFETCH(QString, project);
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        // The placeholder is replaced in the list and in the text alike, now that init() has set
        // `tools`.
        args.replaceInStrings(QStringLiteral("<T>"), tools);
        text.replace(QStringLiteral("<T>"), tools);
        // The project is switched before the window is made, so its bank.bin is the one expected
        // in the last path.
        state.Proj_Path = state.Path_Exe / "PROJECTS" / project.toStdString();
        auto w = make_window();
        w->show();
        auto* com = child<QComboBox>(w.get(), "CB_Com");
        // findText gives -1 for a port that is not listed, and such a port is typed instead.
        const int listed = com->findText(port);
        if (listed >= 0) com->setCurrentIndex(listed);
        else com->setEditText(port);
        child<QComboBox>(w.get(), "CB_CAN_Search")->setCurrentIndex(baud);
        child<QPushButton>(w.get(), "Btn_Next")->click();
        const char* boxes[] = {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"};
        // Each write box is set before its read-back. setChecked works on a disabled box too, so
        // in the "0101" row the test ticks a read-back whose write is off, and the arguments must
        // still say "NO".
        for (int i = 0; i < 4; ++i) child<QCheckBox>(w.get(), boxes[i])->setChecked(ticks[i] == QLatin1Char('1'));

        child<QPushButton>(w.get(), "Btn_Update")->click();
        QCOMPARE(started.size(), std::size_t{1});
        // The program path has a blank as well and is handed over without quotes, as one string.
        QCOMPARE(started[0].program, tools + QStringLiteral("/CAN_40918_Update"));
        // The eight items, then the window's pace, its language and its workspace.
        QCOMPARE(started[0].args.mid(0, 8), args);
        // Nothing was chosen for the pace, so this also pins the default, "adaptive".
        QCOMPARE(started[0].args.mid(8), (QStringList{"--pace", "adaptive", "--language", "English", "--workspace", tools}));
        QVERIFY2(w->command_text().startsWith(text + " --pace adaptive"), qPrintable(w->command_text()));
        // The window stays open on page two after the tool has ended, ready for another update.
        QVERIFY(w->isVisible());
        QVERIFY(w->page_two_shown());
    }

    void update_button_fits_its_caption_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("elided");
        QTest::newRow("English") << "English.lng" << false;
        QTest::newRow("Italiano") << "Italiano.lng" << false;
        // An empty language name tells the test to make up a caption of its own.
        QTest::newRow("a caption longer than the panel") << "" << true;
    }

    void update_button_fits_its_caption()
    {
        QFETCH(QString, language);
        QFETCH(bool, elided);
        // Only this one text is replaced, by 120 letters W, which no button on the panel can hold.
        // In the other branch the load is checked, because a failed one would leave the default
        // texts and the row would measure those.
        if (language.isEmpty())
            state.Lang_Table.apply_lines({"STR1192 = " + std::string(120, 'W')});
        else
            QVERIFY(state.Lang_Table.Load_Lang_File(std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE" /
                                                    language.toStdString()));
        auto w = make_window();
        w->show();
        child<QPushButton>(w.get(), "Btn_Next")->click();
        auto* button = child<QPushButton>(w.get(), "Btn_Update");
        // Taken from the language table and not from the button, since the button may show a
        // shortened text.
        const QString caption = qs(state.text(Txt::UpdWriteBoth));
        QVERIFY(button->width() >= 180);
        // right() is the last column inside the button, so being less than the neighbour's x means
        // that the two do not overlap.
        QVERIFY2(button->geometry().right() < child<QPushButton>(w.get(), "Btn_Back")->x(), qPrintable(caption));
        // The size hint is the room the text needs, so this fails if the caption would be cut off.
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
        QCOMPARE(caption_without_mnemonic(button->text()) != caption, elided); // the access key's mark aside
        // The full caption moves to the hint only when the button cannot show it; otherwise the
        // hint stays empty.
        QCOMPARE(button->toolTip(), elided ? caption : QString());
    }

    void pace_choice_reaches_the_tool_data()
    {
        QTest::addColumn<int>("item");     // -1: typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tail"); // after the eight items
        // A chosen item reaches the tool as a fixed word in lower case, while a typed number is
        // passed on digit for digit.
        QTest::newRow("standard") << 0 << "" << QStringList{"--pace", "standard"};
        QTest::newRow("adaptive") << 1 << "" << QStringList{"--pace", "adaptive"};
        QTest::newRow("fixed gap") << -1 << "250" << QStringList{"--pace", "250"};
        QTest::newRow("no gap") << -1 << "0" << QStringList{"--pace", "0"};
        // The largest value accepted; 1000001 is among the refused ones in the next test.
        QTest::newRow("a second, the longest") << -1 << "1000000" << QStringList{"--pace", "1000000"};
    }

    void pace_choice_reaches_the_tool()
    {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(QStringList, tail);
        auto w = make_window();
        w->show();
        auto* pace = child<QComboBox>(w.get(), "CB_Pace");
        QCOMPARE(pace->count(), 2);
        QCOMPARE(pace->itemText(0), QStringLiteral("Standard"));
        QCOMPARE(pace->currentIndex(), 1); // adaptive until the user chooses
        QCOMPARE(child<QLabel>(w.get(), "L_Pace")->text(), QStringLiteral("Pace"));
        QVERIFY(pace->toolTip().contains(QStringLiteral("microseconds")));
        // A typed text must win over the adaptive item that was selected before it.
        if (item >= 0) pace->setCurrentIndex(item);
        else pace->setEditText(typed);
        child<QPushButton>(w.get(), "Btn_Next")->click();
        QVERIFY(w->page_two_shown());
        child<QPushButton>(w.get(), "Btn_Update")->click();
        QCOMPARE(started.size(), std::size_t{1});
        // Positions 8 and 9 come right after the eight fixed items and hold the option and its
        // value.
        QCOMPARE(started[0].args.mid(8, 2), tail);
    }

    void pace_typed_wrong_stays_on_page_one_data()
    {
        QTest::addColumn<QString>("typed");
        // One row for each way to be wrong: an unknown word, a number below the range, one just
        // above it, a fraction and an empty text.
        for (const char* t : {"fast", "-5", "1000001", "2.5", ""}) QTest::newRow(t) << QString::fromLatin1(t);
    }

    void pace_typed_wrong_stays_on_page_one()
    {
        QFETCH(QString, typed);
        auto w = make_window();
        w->show();
        child<QComboBox>(w.get(), "CB_Pace")->setEditText(typed);
        child<QPushButton>(w.get(), "Btn_Next")->click();
        // The pace is judged when leaving page one, so a wrong one never gets as far as
        // Btn_Update.
        QCOMPARE(dialogs.errors(), QStringList{QStringLiteral(
                                       "Error! The pace is Standard, Adaptive or a number of microseconds from 0 to 1000000")});
        QVERIFY(!w->page_two_shown());
    }

    void read_back_follows_its_write()
    {
        auto w = make_window();
        w->show();
        click(*w, "Btn_Next");
        auto* fw = child<QCheckBox>(w.get(), "CB_Firmware");
        auto* read = child<QCheckBox>(w.get(), "CB_Read_Firm");
        auto* update = child<QPushButton>(w.get(), "Btn_Update");
        fw->setChecked(false);
        // Without the write there is nothing to read back, so the box is both disabled and
        // unticked. The window still remembers the user's tick and puts it back below.
        QVERIFY(!read->isEnabled());
        QVERIFY(!read->isChecked());
        QCOMPARE(update->text(), QStringLiteral("Write Configuration"));
        fw->setChecked(true); // the read-back comes back as the user left it
        QVERIFY(read->isEnabled());
        QVERIFY(read->isChecked());
        // The configuration pair follows the same rule, and the start button now names the
        // firmware alone.
        child<QCheckBox>(w.get(), "CB_Conf")->setChecked(false);
        QVERIFY(!child<QCheckBox>(w.get(), "CB_Read_Conf")->isEnabled());
        QCOMPARE(update->text(), QStringLiteral("Write Firmware"));
        // Both writes are off now; the caption says so instead of naming a step.
        fw->setChecked(false);
        QCOMPARE(update->text(), QStringLiteral("Nothing to write"));
    }

    void missing_image_starts_nothing_and_names_it_data()
    {
        QTest::addColumn<QString>("gone");    // below the workspace; a trailing "/": a folder in its place
        QTest::addColumn<QString>("step");    // the box that leaves the file out
        QTest::newRow("firmware") << "MASTER/sim40918.sim" << "CB_Firmware";
        QTest::newRow("configuration") << "PROJECTS/P1/bin/bank.bin" << "CB_Conf";
        QTest::newRow("firmware is a folder") << "MASTER/sim40918.sim/" << "CB_Firmware";
    }

    void missing_image_starts_nothing_and_names_it()
    {
        QFETCH(QString, gone);
        QFETCH(QString, step);
        // The trailing "/" is only a mark for the test: it is cut off, and the rest is the path of
        // the file in both cases.
        const std::filesystem::path file = state.Path_Exe / gone.chopped(gone.endsWith('/') ? 1 : 0).toStdString();
        std::filesystem::remove(file);
        // The path then exists but is a folder, so a check for mere existence would not catch it.
        if (gone.endsWith('/')) std::filesystem::create_directories(file);
        auto w = make_window();
        w->show();
        click(*w, "Btn_Next");
        click(*w, "Btn_Update");
        // The files are checked before the launch, so the tool is not called even once.
        QVERIFY(started.empty());
        QCOMPARE(dialogs.errors().size(), 1);
        // The message has to give the full path, so that the user can tell which file to put back.
        QVERIFY2(dialogs.errors()[0].contains(QString::fromStdString(file.string())), qPrintable(dialogs.errors()[0]));
        QVERIFY(dialogs.errors()[0].contains(QStringLiteral("nothing was started")));
        // Without that step the update starts.
        dialogs.clear();
        // A file is needed only if its step is ticked. With the box off the same click starts the
        // tool, although the file is still missing.
        child<QCheckBox>(w.get(), qPrintable(step))->setChecked(false);
        click(*w, "Btn_Update");
        QCOMPARE(started.size(), std::size_t{1});
    }

    void tool_end_is_told_data()
    {
        // The way the run ended, carried as an int and cast back in the test.
        QTest::addColumn<int>("how");
        // Counts only for a run that finished; the other two ways carry -1.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("details"); // offered
        // Details are offered for a finished run with a code other than 0. Success, a tool that
        // still runs and one that did not start bring a message and no question.
        QTest::newRow("done") << int(ToolRunEnd::How::Finished) << 0
                              << "The update tool ended: every requested step ended OK" << false;
        QTest::newRow("not found") << int(ToolRunEnd::How::Finished) << 2 << "The update tool ended: Device Not Found" << true;
        QTest::newRow("read-back differs") << int(ToolRunEnd::How::Finished) << 6 << "The update tool ended: Error After Read" << true;
        QTest::newRow("port") << int(ToolRunEnd::How::Finished) << 7 << "The update tool ended: the port did not open" << true;
        // The user's Stop in the tool's window: stopped, not an error.
        QTest::newRow("stopped") << int(ToolRunEnd::How::Finished) << 10 << "The update tool ended: the update was stopped" << true;
        QTest::newRow("still running") << int(ToolRunEnd::How::TimedOut) << -1 << "The update tool is still running" << false;
        QTest::newRow("not started") << int(ToolRunEnd::How::FailedToStart) << -1
                                     << "The CAN update tool could not be started: " << false;
    }

    void tool_end_is_told()
    {
        QFETCH(int, how);
        QFETCH(int, code);
        QFETCH(QString, said);
        QFETCH(bool, details);
        tool_end = ToolRunEnd{static_cast<ToolRunEnd::How>(how), code};
        // Says yes to the question about the details, if it comes.
        dialogs.answers = {true};
        auto w = make_window();
        w->show();
        click(*w, "Btn_Next");
        click(*w, "Btn_Update");
        QCOMPARE(started.size(), std::size_t{1});
        QVERIFY(!dialogs.shown.empty());
        // Only the beginning is compared, since more text may follow, as after the colon when the
        // tool could not be started.
        QVERIFY2(dialogs.shown[0].text.startsWith(said), qPrintable(dialogs.shown[0].text));
        QCOMPARE(dialogs.questions().size(), details ? 1 : 0);
        if (!details) return;
        // The details: the command line and the exit status.
        QCOMPARE(dialogs.shown.size(), std::size_t{2});
        // The window was left at its defaults: first port, baud index 0 and all four steps ticked.
        QVERIFY(dialogs.shown[1].text.contains(QStringLiteral("ttyS0 0 FW FR PW PR")));
        QVERIFY(dialogs.shown[1].text.contains(QStringLiteral("exit status %1").arg(code)));
    }

    void port_and_pace_remembered_across_a_restart()
    {
        // A typed path comes back while it exists (a udev link, the simulator's pty).
        const QString link = QString::fromStdString((*dir / "by-id-link").string());
        // The file has to exist, or the typed path would not be offered again.
        spit(*dir / "by-id-link", "");
        {
            // The inner block destroys this window before the next one is made, as a restart
            // would.
            auto w = make_window();
            w->show();
            child<QComboBox>(w.get(), "CB_Com")->setEditText(link);
            child<QComboBox>(w.get(), "CB_Pace")->setEditText(QStringLiteral("2500"));
            click(*w, "Btn_Next");
            click(*w, "Btn_Update");
            QCOMPARE(started.size(), std::size_t{1});
        }
        auto w = make_window();
        w->show();
        QCOMPARE(child<QComboBox>(w.get(), "CB_Com")->currentText(), link);
        QCOMPARE(child<QComboBox>(w.get(), "CB_Pace")->currentText(), QStringLiteral("2500"));
        // A listed port comes back as the listed item; the pace by its place.
        child<QComboBox>(w.get(), "CB_Com")->setCurrentIndex(1);
        // No update is started after these two choices, yet the next window shows them, so they
        // are kept without one.
        child<QComboBox>(w.get(), "CB_Pace")->setCurrentIndex(0);
        click(*w, "Btn_Next");
        auto again = make_window();
        again->show();
        QCOMPARE(child<QComboBox>(again.get(), "CB_Com")->currentIndex(), 1);
        QCOMPARE(child<QComboBox>(again.get(), "CB_Pace")->currentIndex(), 0);
        again.reset();
        // Settings written before the 10 ms line pace was called standard hold its former word.
        QSettings(QString::fromStdString((*dir / "My Tools" / "CAN_update.ini").string()), QSettings::IniFormat)
            .setValue(QStringLiteral("pace"), QString::fromLatin1(Pace_Former_Standard_Word));
        // The QSettings object above was a temporary and wrote its value when it was destroyed, so
        // this window reads the former word.
        auto former = make_window();
        former->show();
        QCOMPARE(child<QComboBox>(former.get(), "CB_Pace")->currentIndex(), 0);
        click(*former, "Btn_Next");
        click(*former, "Btn_Update");
        // The former word selects item 0 and is sent on as "standard"; the tool is not given the
        // old word.
        QCOMPARE(started.back().args.mid(8, 2), (QStringList{"--pace", "standard"}));
        former.reset();
        // A listed port that has gone is not offered: the first listed one is.
        ports = {"ttyACM0"};
        // The remembered port was ttyUSB0, which is neither listed any more nor a typed path that
        // exists.
        auto gone = make_window();
        gone->show();
        QCOMPARE(child<QComboBox>(gone.get(), "CB_Com")->currentText(), QStringLiteral("ttyACM0"));
    }

    // The CAN adapters follow the serial ports as the update tool names them
    // (the folders built like /dev and /sys/class/net); the one chosen is the
    // tool's PORT, and comes back while it is listed or its device exists.
    void can_adapters_offered_passed_on_and_remembered_data()
    {
        QTest::addColumn<QString>("port"); // {dir} stands for the folders' place
        // True for a port entered by hand that is not in the list.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("removed"); // gone before the next showing, or empty
        QTest::addColumn<bool>("comes_back");
        QTest::newRow("SLCAN listed") << "slcan:{dir}/dev/ttyACM0" << false << "" << true;
        QTest::newRow("SLCAN listed, unplugged") << "slcan:{dir}/dev/ttyACM0" << false << "dev/ttyACM0" << false;
        QTest::newRow("SocketCAN listed") << "socketcan:can0" << false << "" << true;
        QTest::newRow("SocketCAN gone") << "socketcan:can0" << false << "net/can0" << false;
        // This link is not in the listed folder, so it comes back only because the file exists.
        QTest::newRow("SLCAN typed") << "slcan:{dir}/link" << true << "" << true;
        QTest::newRow("SLCAN typed, gone") << "slcan:{dir}/link" << true << "link" << false;
    }

    void can_adapters_offered_passed_on_and_remembered()
    {
        QFETCH(QString, port);
        QFETCH(bool, typed);
        QFETCH(QString, removed);
        QFETCH(bool, comes_back);
        const std::filesystem::path place = *dir / "sys";
        port.replace(QStringLiteral("{dir}"), QString::fromStdString(place.string()));
        std::filesystem::create_directories(place / "dev");
        spit(place / "dev" / "ttyACM0", "");
        // Two network interfaces that differ in their type file. Only can0 may be offered, and the
        // count of three below would be four if eth0 were let in.
        for (auto [name, type] : {std::pair{"can0", "280\n"}, std::pair{"eth0", "1\n"}}) {
            std::filesystem::create_directories(place / "net" / name);
            spit(place / "net" / name / "type", type);
        }
        spit(place / "link", "");
        // Reads the folders anew on each call, so the second call sees what has been removed in
        // between. The plain ttyACM0 stays first in the list in any case.
        const auto lister = [&] {
            std::vector<std::string> names = {"ttyACM0"};
            for (std::string& p : can_adapter_ports(place / "dev", place / "net")) names.push_back(p);
            return names;
        };
        // `ports` is a copy of one reading and does not follow the folders; it must be filled
        // again after a change.
        ports = lister();
        {
            auto w = make_window();
            w->show();
            auto* com = child<QComboBox>(w.get(), "CB_Com");
            QCOMPARE(com->count(), 3);
            QCOMPARE(com->itemText(1), QStringLiteral("slcan:") + QString::fromStdString((place / "dev" / "ttyACM0").string()));
            QCOMPARE(com->itemText(2), QStringLiteral("socketcan:can0"));
            if (typed) {
                com->setEditText(port);
            } else {
                QVERIFY(com->findText(port) >= 0);
                com->setCurrentIndex(com->findText(port));
            }
            click(*w, "Btn_Next");
            click(*w, "Btn_Update");
            QCOMPARE(started.size(), std::size_t{1});
            // The port keeps its prefix on the way to the tool and is the first argument.
            QCOMPARE(started.back().args.front(), port);
        }
        // remove_all, because the thing to remove may be a file or a folder with a file in it,
        // such as net/can0.
        if (!removed.isEmpty()) std::filesystem::remove_all(place / removed.toStdString());
        ports = lister();
        auto again = make_window();
        again->show();
        const QString shown = child<QComboBox>(again.get(), "CB_Com")->currentText();
        // Checked both ways: a port that is gone must not be shown, and the first listed one takes
        // its place.
        QCOMPARE(shown == port, comes_back);
        if (!comes_back) QCOMPARE(shown, QStringLiteral("ttyACM0"));
    }

    void cancel_closes_with_cancel()
    {
        auto w = make_window();
        w->show();
        child<QPushButton>(w.get(), "Btn_Cancel")->click();
        QVERIFY(!w->isVisible());
        // Closing this way must give the dialog result Rejected and start nothing.
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(started.empty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// moc output, since the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstBootCan)
#include "tst_boot_can.moc"
