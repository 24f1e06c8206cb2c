// The update tool's window against the simulated device: the automatic
// sequence from a command line, and the manual buttons.
#include "cantool/boot/command/exit_codes.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/ui/main_window.h"
#include "configurator/generators/bank_compiler.h"
#include "cantool/ui/recording_tool_messages.h"
#include "cantool/ui/window_children.h"
#include "e2e/auto_run_support.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

// Compares length and every byte, zero bytes included. Used inside QVERIFY, a mismatch reports
// only the expression, not kilobytes of binary image.
bool same_bytes(const std::string& a, const std::string& b)
{
    return a == b;
}

// A project as the configurator compiles it: NMEA 2000 at 500 kbit/s,
// PROFIBUS address 125, two receive frames and one transmit frame.
std::string compiled_project(const fs::path& folder)
{
    // Writes the three project files into the folder, creating it if needed, and hands back the
    // compiled bytes without saving them. The expected text in
    // read_project_summarises_the_configuration depends on these values: two Receive rows and one
    // Transmit row become "2 receive, 1 transmit frames".
    fs::create_directories(folder);
    spit(folder / "ParGen.xml",
         "<ParGen><NMEA2000_BAUDRATE>6</NMEA2000_BAUDRATE><PROFIBUS_SLAVE_ID_DEV>125</PROFIBUS_SLAVE_ID_DEV></ParGen>");
    spit(folder / "Receive_NMEA_2000_Frames.xml",
         "<Receive><Row PGN=\"129029\" SourceAddress=\"3\" TransportProtocol=\"N\" CancelData=\"N\"/>"
         "<Row PGN=\"127250\" SourceAddress=\"1\" TransportProtocol=\"N\" CancelData=\"N\"/></Receive>");
    spit(folder / "Transmit_NMEA_2000_Frames.xml",
         "<Transmit><Row Priority=\"6\" PGN=\"126992\" SourceAddress=\"0\"/></Transmit>");
    const CompileResult compiled = Compile_Bank(ProjectFiles::in_folder(folder));
    // QVERIFY cannot be used here, as it leaves through a plain return and this function returns a
    // string. qFatal ends the whole test program instead.
    if (!compiled) qFatal("the test project does not compile");
    return compiled.bytes;
}

} // namespace

// QtTest runs each private slot as a test, while the helpers above them are ordinary members. A
// typical test starts a simulator on its own TempDir, drives a window by widget names, then
// destroys or disconnects the window, stops the simulator and compares its dumps and counters. The
// message recorder and the settings file are shared by all windows of this object. Only the
// recorder is reset between tests.
class TstAutoWindow : public QObject {
    Q_OBJECT

    RecordingToolMessages messages;

    // Empty args give the manual window, while a port, rate and step list give the automatic one.
    // The window reports to the shared recorder, so the questions and errors it raises can be
    // checked and answered from the test.
    std::unique_ptr<TFMain> make_window(const std::vector<std::string>& args, const fs::path& program_folder = {},
                                        std::vector<std::string> adapters = {})
    {
        TFMainSetup setup;
        setup.program_folder = program_folder;
        // An empty list keeps the serial ports of the machine running the test out of the window,
        // so the port box depends only on the adapters given.
        setup.port_list = [] { return std::vector<SerialPortInfo>{}; };
        // The list is captured by value because the setup outlives this call's parameter.
        setup.adapter_ports = [adapters] { return adapters; };
        setup.timing = Timing::fast();
        setup.settings_file = QString::fromStdString((settings_dir / "settings.ini").string());
        return std::make_unique<TFMain>(read_command_line(args), messages, setup);
    }

    // Clicks and waits until the operation it started, and any that follows by itself, ended.
    static void click_and_wait(TFMain& w, const char* button, int limit_ms = 60000)
    {
        // click() runs the connected handler before it returns, so an operation started by it is
        // already marked as running when the wait below begins. The wait turns the event loop,
        // which lets the window receive its results. A check that fails in this helper returns
        // from the helper only; the calling test carries on with the failure recorded.
        child<QPushButton>(w, button)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.operation_running(), limit_ms);
    }

    // Connects to the simulator and searches it at 250 kbit/s (the protection word follows).
    void connect_and_search(TFMain& w, const DevsimProcess& sim)
    {
        // The simulator's link is not in the port list, so it is typed into the editable box
        // rather than selected.
        child<QComboBox>(w, "CB_COMPort_List")->setEditText(QString::fromStdString(sim.link().string()));
        click_and_wait(w, "Btn_Connect");
        QCOMPARE(text_of(w, "LStatusCOMPort"), QStringLiteral("COM Port Connected"));
        child<QComboBox>(w, "CB_CAN_Search")->setCurrentIndex(8);
        click_and_wait(w, "BtnSearchDevice");
        // The search starts the reading of the protection word by itself. Waiting for Label8 to
        // lose its "Protection" text as well keeps callers from comparing the label before the
        // word has arrived. A refused word also ends the wait, since its text starts with "NO".
        QTRY_VERIFY_WITH_TIMEOUT(!text_of(w, "Label8").startsWith(QStringLiteral("Protection")) && !w.operation_running(),
                                 30000);
        QCOMPARE(text_of(w, "Label7"), QStringLiteral("Device Found (@ 250 Kbit/s)"));
    }

    // The firmware image Write Firmware finds in master/.
    static std::string manual_image(const TempDir& dir, std::size_t size, int seed)
    {
        // The returned bytes are what the tests later compare with the simulator's dump. `dir`
        // must also be the program folder given to the window, because the image is looked up
        // there and not named on a command line.
        const std::string fw = e2e::pattern_bytes(size, seed);
        fs::create_directories(dir / "master");
        spit(dir / "master" / "sim40918.sim", fw);
        return fw;
    }

    // The window by hand on the program folder `dir`, with the device found.
    std::unique_ptr<TFMain> manual_window(const TempDir& dir, const DevsimProcess& sim)
    {
        // The device is in its bootloader when this returns, because a search alone leaves it
        // there. A test that wants the application started has to click CreateBin.
        auto w = make_window({}, dir.path());
        w->show();
        connect_and_search(*w, sim);
        return w;
    }

    // Must stay declared before settings_dir, which is initialised from it. The folder lives as
    // long as the test object, so a port remembered in one test is still in the settings in the
    // next; connect_and_search therefore enters the port itself each time.
    TempDir settings_home;
    const fs::path settings_dir = settings_home.path();

private slots:
    // Runs before every test and every data row. Without it, answers left in the queue or errors
    // recorded by one test would change the outcome of the next.
    void init() { messages = RecordingToolMessages{}; }

    // An SLCAN adapter picked from the port list: the window connects
    // through it, finds the device and offers the same item next time.
    void slcan_adapter_picked_from_the_list_is_used_and_remembered()
    {
        TempDir dir;
        DevsimProcess sim(dir.path(), {"--adapter", "slcan"});
        const QString port = QStringLiteral("slcan:") + QString::fromStdString(sim.link().string());
        const std::vector<std::string> adapters = {port.toStdString(), "socketcan:can0"};
        {
            // This window is destroyed at the end of the block, which lets the port go before the
            // second window is made. The two have the settings file and the adapter list in
            // common, nothing else.
            auto w = make_window({}, dir.path(), adapters);
            w->show();
            auto* box = child<QComboBox>(*w, "CB_COMPort_List");
            // Exactly the two adapters: the list of serial ports given by make_window is empty.
            QCOMPARE(box->count(), 2);
            box->setCurrentIndex(0);
            click_and_wait(*w, "Btn_Connect");
            QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("COM Port Connected"));
            child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
            click_and_wait(*w, "BtnSearchDevice");
            QTRY_VERIFY_WITH_TIMEOUT(
                !text_of(*w, "Label8").startsWith(QStringLiteral("Protection")) && !w->operation_running(), 30000);
            QCOMPARE(text_of(*w, "Label7"), QStringLiteral("Device Found (@ 250 Kbit/s)"));
            QVERIFY(messages.errors.isEmpty());
        }
        auto again = make_window({}, dir.path(), adapters);
        QCOMPARE(child<QComboBox>(*again, "CB_COMPort_List")->currentText(), port);
        again.reset();
        QCOMPARE(sim.stop(), 0);
    }

    void automatic_sequence_writes_and_verifies_both_images()
    {
        TempDir dir;
        // 700 bytes are ten blocks of 64 and a last one of 60, so a partial block is covered too,
        // while 4096 bytes are 64 whole blocks. The different seeds make the two images differ.
        const std::string fw = e2e::pattern_bytes(700, 21), cfg = e2e::pattern_bytes(4096, 22);
        fs::create_directories(dir / "MASTER");
        fs::create_directories(dir / "P1" / "bin");
        spit(dir / "MASTER" / "sim40918.sim", fw);
        spit(dir / "P1" / "bin" / "bank.bin", cfg);
        DevsimProcess sim(dir.path(), {});

        // The order is port, bit-rate index, the four step words, firmware file and configuration
        // file. NO in place of a step word switches that step off, as other tests here do.
        auto w = make_window({sim.link().string(), "8", "FW", "FR", "PW", "PR", (dir / "MASTER" / "sim40918.sim").string(),
                              (dir / "P1" / "bin" / "bank.bin").string()});
        // Checked before show(), while the window system has had no chance to change the size.
        QCOMPARE(w->size(), QSize(460, 214));
        w->show();
        // No button is clicked: the sequence starts by itself and advances while this wait turns
        // the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 120000);
        QCOMPARE(text_of(*w, "LInit"), QStringLiteral("OK: Device Found (@ 250 Kbit/s)"));
        QCOMPARE(text_of(*w, "LFirm"), QStringLiteral("OK"));
        QCOMPARE(text_of(*w, "LProj"), QStringLiteral("OK"));
        QVERIFY(child(*w, "LFirm")->styleSheet().contains(QStringLiteral("#1B6E20")));
        QCOMPARE(text_of(*w, "LDevice"), QStringLiteral("The device is running its application."));
        QVERIFY(!child(*w, "Btn_Close")->isHidden());
        QCOMPARE(w->exit_status(), 0);
        QCOMPARE(child<QProgressBar>(*w, "ProgressBar1")->value(), 100);
        // The automatic run shows its progress in ProgressBar1. GPB belongs to the manual
        // transfers and must stay untouched here.
        QCOMPARE(child<QProgressBar>(*w, "GPB")->value(), 0);
        // The window's exit status and the sequence's own result are separate values. They agree
        // after a clean run but differ when the user stops it, as
        // stop_during_the_automatic_transfer shows.
        QCOMPARE(static_cast<int>(w->auto_result().exit), 0);
        QVERIFY(w->auto_result().went_to_application);
        QVERIFY(messages.errors.isEmpty());
        QVERIFY(w->isVisible()); // stays open with the final status
        w.reset();

        // Dumps and counters are read only after the simulator has stopped, so they describe its
        // final state.
        QCOMPARE(sim.stop(), 0);
        // The dump may be longer than the image, so only its first 700 bytes are compared. The
        // configuration fills its whole area and is compared in full.
        QVERIFY(same_bytes(sim.dumped("firmware.bin").substr(0, fw.size()), fw));
        QVERIFY(same_bytes(sim.dumped("config.bin"), cfg));
        QCOMPARE(sim.counters().at("go_to_app"), 1L);
        QCOMPARE(e2e::read_back_files(dir / "MASTER"), 0);
        QCOMPARE(e2e::read_back_files(dir / "P1" / "bin"), 0);
    }

    void manual_firmware_and_go_to_application()
    {
        TempDir dir;
        const std::string fw = manual_image(dir, 300, 31);
        DevsimProcess sim(dir.path(), {});
        auto w = manual_window(dir, sim);
        QCOMPARE(text_of(*w, "Label8"), QStringLiteral("OK 00000000"));
        QVERIFY(w->Protection_OK);

        // Firmware: No leaves everything as it was, Yes writes and verifies.
        child<QPushButton>(*w, "LbButton5")->click();
        // The recorder had no answer queued, which counts as No. Each queued answer is used once,
        // so every later Yes has to be queued again.
        QCOMPARE(messages.questions, QStringList{QStringLiteral("Do you really want to update the firmware?")});
        QCOMPARE(text_of(*w, "Label11"), QString());
        QVERIFY(!w->operation_running());
        messages.answers = {true};
        click_and_wait(*w, "LbButton5");
        QCOMPARE(text_of(*w, "Label11"), QStringLiteral("Update Done"));
        QCOMPARE(child<QProgressBar>(*w, "GPB")->value(), 100);
        QCOMPARE(e2e::read_back_files(dir / "master"), 0);

        // Another image, picked by the user; a missing one is named.
        messages.files = {QString::fromStdString((dir / "gone.sim").string())};
        // The file dialog is answered from messages.files. The missing file is noticed before any
        // operation starts, so a plain click is enough and the error is already there when click()
        // returns.
        child<QPushButton>(*w, "Btn_Firmware_File")->click();
        messages.answers = {true};
        child<QPushButton>(*w, "LbButton5")->click();
        QVERIFY(!w->operation_running());
        QCOMPARE(messages.errors, QStringList{QStringLiteral("Firmware image not found: ") +
                                              QString::fromStdString((dir / "gone.sim").string())});
        // Cleared so that the check after CreateBin sees only errors raised from here on.
        messages.errors.clear();

        click_and_wait(*w, "CreateBin");
        QVERIFY(messages.errors.isEmpty());
        click_and_wait(*w, "Btn_Disconnect");
        QCOMPARE(sim.stop(), 0);
        QVERIFY(same_bytes(sim.dumped("firmware.bin").substr(0, fw.size()), fw));
        const std::string record = sim.dumped("fw_record.bin");
        // Bytes 4 to 7 of the record hold the address just past the image, lowest byte first:
        // 0x8000 + 300 = 0x812C.
        QCOMPARE(e2e::le32(record, 4), 0x8000u + 300u);
        QCOMPARE(sim.counters().at("go_to_app"), 1L);
    }

    void manual_read_back_names_where_it_differs()
    {
        TempDir dir;
        const std::string fw = manual_image(dir, 300, 51);
        // The address is hexadecimal. The image starts at 0x8000, so this is offset 0x123 = 291,
        // inside the 300 bytes and in the fifth block. An offset beyond the image would give no
        // difference to find.
        DevsimProcess sim(dir.path(), {"--corrupt-byte", "8123"});
        auto w = manual_window(dir, sim);
        messages.answers = {true};
        click_and_wait(*w, "LbButton5");
        QCOMPARE(text_of(*w, "Label11"), QStringLiteral("Error after read at 0x8123"));
        // The cast matters where char is signed: a byte such as 0x9C would otherwise be widened to
        // a negative number and print as FFFFFF9C.
        const auto wrote = static_cast<std::uint8_t>(fw[0x123]);
        // The simulator returns the chosen byte with all bits inverted, so a written 3A is
        // expected to read back as C5.
        const QString where = QString::asprintf("first difference at 0x8123: wrote %02X, read %02X", wrote, wrote ^ 0xFFu);
        QCOMPARE(child(*w, "Label11")->toolTip(), where);
        QCOMPARE(messages.errors, QStringList{QStringLiteral("The firmware read back differs from the image: ") + where});
        QCOMPARE(e2e::read_back_files(dir / "master"), 0);
    }

    void read_project_summarises_the_configuration()
    {
        TempDir dir;
        const std::string bank = compiled_project(dir / "P1");
        spit(dir / "bank.bin", bank);
        DevsimProcess sim(dir.path(), {});
        {
            // Nothing has been written yet, so the summary must report an erased area instead of a
            // failed checksum. The block ends the window and frees the port for the next one.
            auto w = make_window({});
            w->show();
            connect_and_search(*w, sim);
            click_and_wait(*w, "LbButton2");
            QCOMPARE(text_of(*w, "Label9"), QStringLiteral("No configuration: the area is erased"));
        }
        {
            // The configuration as the configurator's update writes it.
            auto w = make_window({sim.link().string(), "8", "NO", "NO", "PW", "PR", "/none.sim",
                                  (dir / "bank.bin").string()});
            w->show();
            QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 120000);
            QCOMPARE(text_of(*w, "LProj"), QStringLiteral("OK"));
        }
        // connect_and_search expects a rate in Label7, and a rate is named only when a boot
        // request was answered. This works because the automatic run above ended by starting the
        // application; a device still in its bootloader would give the other text.
        auto w = make_window({});
        w->show();
        connect_and_search(*w, sim);
        click_and_wait(*w, "LbButton2");
        QCOMPARE(text_of(*w, "Label9"), QStringLiteral("Checksum OK \u00B7 500 kbit/s \u00B7 PROFIBUS address 125 \u00B7 "
                                                         "2 receive, 1 transmit frames"));
        QVERIFY(messages.errors.isEmpty());
        click_and_wait(*w, "Btn_Disconnect");
        QCOMPARE(sim.stop(), 0);
        QVERIFY(same_bytes(sim.dumped("config.bin"), bank)); // reading changed nothing
    }

    void closing_during_a_transfer_stops_it_cleanly()
    {
        TempDir dir;
        // 256 KiB are 4096 blocks of 64 bytes, enough for the transfer to be still under way when
        // the window is closed.
        const std::string fw = manual_image(dir, 256 * 1024, 41);
        DevsimProcess sim(dir.path(), {});
        auto w = manual_window(dir, sim);
        messages.answers = {true};
        child<QPushButton>(*w, "LbButton5")->click();
        QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(*w, "GPB")->value() > 0, 60000);
        QVERIFY(w->transfer_running());
        // The user is asked first; No keeps the window and the transfer.
        QVERIFY(!w->close());
        QCOMPARE(messages.questions.last(),
                 QStringLiteral("A transfer is running. Stop it and leave the device in its bootloader?"));
        QVERIFY(w->isVisible());
        QVERIFY(w->transfer_running());
        // The first Yes was used up by the write question, which is why the close above was
        // answered with No. This one lets the second close go through.
        messages.answers = {true};
        QElapsedTimer t;
        t.start();
        QVERIFY(w->close());
        // The limit separates stopping after the current block from waiting for the rest of the
        // image.
        QVERIFY2(t.elapsed() < 3000, "closing must stop the transfer, not wait for it");
        QVERIFY(!w->operation_running());
        w.reset();
        QVERIFY(messages.errors.isEmpty());
        // The simulator saw a transfer cut short, and nothing that followed it.
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.counters().at("go_to_app"), 0L);
        QVERIFY(sim.dumped("firmware.bin").substr(0, fw.size()) != fw);
    }

    // The automatic run with both images in a folder, the window shown.
    std::unique_ptr<TFMain> automatic_window(const TempDir& dir, const DevsimProcess& sim, std::size_t firmware_size,
                                             const char* baud = "8")
    {
        // Both images are written before the window exists, because the run starts without a
        // click. The function returns while the sequence is still to run, and the caller's waits
        // drive it.
        fs::create_directories(dir / "MASTER");
        fs::create_directories(dir / "P1" / "bin");
        spit(dir / "MASTER" / "sim40918.sim", e2e::pattern_bytes(firmware_size, 61));
        spit(dir / "P1" / "bin" / "bank.bin", e2e::pattern_bytes(4096, 62));
        auto w = make_window({sim.link().string(), baud, "FW", "FR", "PW", "PR",
                              (dir / "MASTER" / "sim40918.sim").string(), (dir / "P1" / "bin" / "bank.bin").string()});
        w->show();
        return w;
    }

    // Checks what holds after any end, good or bad: no status line is left showing a step as
    // pending or running, and the Close button has taken the place of Stop. isHidden() looks at
    // the button's own state, so it does not depend on the window being on screen.
    static void verify_ended(TFMain& w)
    {
        for (const char* line : {"LInit", "LFirm", "LProj"})
            QVERIFY2(!text_of(w, line).contains(QStringLiteral("Waiting")) &&
                         !text_of(w, line).contains(QStringLiteral("Progress")),
                     qPrintable(text_of(w, line)));
        QVERIFY(!child(w, "Btn_Close")->isHidden());
        QVERIFY(child(w, "Btn_Stop")->isHidden());
    }

    void configuration_skipped_after_a_firmware_that_failed()
    {
        TempDir dir;
        // Address 0x8010 lies in the first block. The write itself succeeds and the fault appears
        // only on reading back, so the firmware fails, the configuration is never attempted and
        // the device is not told to start its application.
        DevsimProcess sim(dir.path(), {"--corrupt-byte", "8010"});
        auto w = automatic_window(dir, sim, 700);
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 120000);
        QCOMPARE(text_of(*w, "LInit"), QStringLiteral("OK: Device Found (@ 250 Kbit/s)"));
        QCOMPARE(text_of(*w, "LFirm"), QStringLiteral("Failed: Error After Read"));
        QVERIFY(child(*w, "LFirm")->toolTip().startsWith(QStringLiteral("first difference at 0x8010")));
        QCOMPARE(text_of(*w, "LProj"), QStringLiteral("Skipped: an earlier step failed"));
        QCOMPARE(text_of(*w, "LDevice"), QStringLiteral("The device is waiting in its bootloader: its firmware was "
                                                        "not completely written and verified."));
        verify_ended(*w);
        QCOMPARE(w->exit_status(), 6);
        w.reset();
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.counters().at("go_to_app"), 0L);
    }

    void stop_during_the_automatic_transfer_data()
    {
        // QtTest calls this function first and then runs stop_during_the_automatic_transfer once
        // per row, with init() before each.
        QTest::addColumn<bool>("by_closing"); // Yes to the close question instead of Stop
        QTest::newRow("Stop") << false;
        QTest::newRow("closing the window") << true;
    }

    void stop_during_the_automatic_transfer()
    {
        QFETCH(bool, by_closing);
        TempDir dir;
        DevsimProcess sim(dir.path(), {});
        auto w = automatic_window(dir, sim, 256 * 1024);
        // The text is checked along with the bar so that the stop falls in the writing of the
        // firmware. During the read back or the configuration the image would already be whole,
        // and the size checks below would fail.
        QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(*w, "ProgressBar1")->value() > 0 &&
                                     text_of(*w, "LFirm") == QStringLiteral("Write in Progress..."),
                                 60000);
        if (by_closing) {
            messages.answers = {true};
            QVERIFY(w->close());
            QCOMPARE(messages.questions.last(),
                     QStringLiteral("A transfer is running. Stop it and leave the device in its bootloader?"));
            // The configurator reads this status as "stopped", not as an error.
            QCOMPARE(w->exit_status(), static_cast<int>(ToolExit::Stopped_In_Window));
            // The status is read before this reset: close() only closes the window, and the object
            // stays usable until it is destroyed.
            w.reset();
            QCOMPARE(sim.stop(), 0);
            QCOMPARE(sim.counters().at("go_to_app"), 0L);
            QVERIFY(sim.dumped("firmware.bin").size() < 256u * 1024u);
            return;
        }
        // No keeps it going; Yes stops after the current block.
        child<QPushButton>(*w, "Btn_Stop")->click();
        QCOMPARE(messages.questions.last(),
                 QStringLiteral("Stop after the current block and leave the device in its bootloader?"));
        // The unanswered question counted as No, so the first click must leave the transfer going.
        QVERIFY(w->transfer_running());
        messages.answers = {true};
        child<QPushButton>(*w, "Btn_Stop")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 20000);
        QCOMPARE(text_of(*w, "LFirm"), QStringLiteral("Stopped"));
        QCOMPARE(text_of(*w, "LProj"), QStringLiteral("Skipped: the update was stopped"));
        QCOMPARE(text_of(*w, "LDevice"),
                 QStringLiteral("The device is waiting in its bootloader: the update was stopped."));
        verify_ended(*w);
        QVERIFY(!w->auto_result().went_to_application);
        QCOMPARE(static_cast<int>(w->auto_result().exit), static_cast<int>(ToolExit::Write_Error)); // the run's own
        // The run itself reports a write error, as the tool without a window does when stopped.
        // The window replaces that with its own status, so a caller can tell a user's stop from a
        // failure.
        QCOMPARE(w->exit_status(), static_cast<int>(ToolExit::Stopped_In_Window));
        QVERIFY(messages.errors.isEmpty());
        w.reset();
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.counters().at("go_to_app"), 0L);
        QVERIFY(sim.dumped("firmware.bin").size() < 256u * 1024u); // it ended early
    }

    void stop_during_a_manual_transfer()
    {
        TempDir dir;
        manual_image(dir, 256 * 1024, 71);
        DevsimProcess sim(dir.path(), {});
        auto w = manual_window(dir, sim);
        // The button is enabled only while a transfer runs, which is why it is checked both before
        // the write and during it.
        QVERIFY(!child<QPushButton>(*w, "Btn_Stop_Transfer")->isEnabled());
        messages.answers = {true};
        child<QPushButton>(*w, "LbButton5")->click();
        QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(*w, "GPB")->value() > 0, 60000);
        QVERIFY(child<QPushButton>(*w, "Btn_Stop_Transfer")->isEnabled());
        // A second Yes, for the stop question; the first was used by the question before the
        // write.
        messages.answers = {true};
        child<QPushButton>(*w, "Btn_Stop_Transfer")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->operation_running(), 20000);
        QCOMPARE(text_of(*w, "Label11"), QStringLiteral("Stopped"));
        QCOMPARE(child(*w, "Label11")->toolTip(),
                 QStringLiteral("The device is waiting in its bootloader: the update was stopped."));
        QVERIFY(messages.errors.isEmpty());
        click_and_wait(*w, "Btn_Disconnect");
        QCOMPARE(sim.stop(), 0);
        // Neither the stop nor the disconnect starts the application, since the firmware is only
        // partly written.
        QCOMPARE(sim.counters().at("go_to_app"), 0L);
    }

    void port_that_vanishes_during_the_transfer()
    {
        TempDir dir;
        DevsimProcess sim(dir.path(), {});
        auto w = automatic_window(dir, sim, 256 * 1024);
        QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(*w, "ProgressBar1")->value() > 0, 60000);
        // The simulator is ended while the window still holds the port, the reverse of the usual
        // order. Its exit code is not checked here; what matters is that the window ends the run
        // by itself.
        sim.stop(std::chrono::seconds(5));
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 60000);
        QCOMPARE(text_of(*w, "LInit"), QStringLiteral("OK: Device Found (@ 250 Kbit/s)"));
        QVERIFY2(text_of(*w, "LFirm").startsWith(QStringLiteral("Failed: ")), qPrintable(text_of(*w, "LFirm")));
        QCOMPARE(text_of(*w, "LProj"), QStringLiteral("Skipped: an earlier step failed"));
        // What the window last knew of the device depends on the moment the port went, so either
        // wording is accepted.
        QVERIFY2(text_of(*w, "LDevice").contains(QStringLiteral("unknown")) ||
                     text_of(*w, "LDevice").contains(QStringLiteral("bootloader")),
                 qPrintable(text_of(*w, "LDevice")));
        verify_ended(*w);
        QCOMPARE(w->exit_status(), 7);
    }

    // A device left in its bootloader (a search alone leaves it there) is
    // found without a boot request, and no rate is claimed for it.
    void found_in_its_bootloader_is_said()
    {
        TempDir dir;
        DevsimProcess sim(dir.path(), {});
        {
            auto w = make_window({});
            w->show();
            connect_and_search(*w, sim); // found at 250 kbit/s: now in its bootloader
            // Index 0 names no particular rate. The device is already in its bootloader, so this
            // second search must report that instead of a rate.
            child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(0);
            click_and_wait(*w, "BtnSearchDevice");
            QTRY_VERIFY_WITH_TIMEOUT(!w->operation_running(), 30000);
            QCOMPARE(text_of(*w, "Label7"), QStringLiteral("Device found in its bootloader"));
            // Disconnecting does not start the application, so the automatic run below meets the
            // device in the same state.
            click_and_wait(*w, "Btn_Disconnect");
        }
        fs::create_directories(dir / "MASTER");
        spit(dir / "MASTER" / "sim40918.sim", e2e::pattern_bytes(700, 81));
        // The configuration steps are NO, so the missing none.bin does not stop the run.
        auto w = make_window({sim.link().string(), "0", "FW", "FR", "NO", "NO", (dir / "MASTER" / "sim40918.sim").string(),
                              (dir / "none.bin").string()});
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 120000);
        QCOMPARE(text_of(*w, "LInit"), QStringLiteral("OK: Device found in its bootloader"));
        QCOMPARE(text_of(*w, "LFirm"), QStringLiteral("OK"));
        QCOMPARE(w->exit_status(), 0);
        w.reset();
        QCOMPARE(sim.stop(), 0);
    }

    void manual_protection_refused()
    {
        TempDir dir;
        DevsimProcess sim(dir.path(), {"--protection", "12345678"});
        auto w = make_window({});
        w->show();
        connect_and_search(*w, sim);
        QCOMPARE(text_of(*w, "Label8"), QStringLiteral("NO (12345678)"));
        QVERIFY(!w->Protection_OK);
        // Each click is refused before a question is asked or an operation starts, so there is
        // nothing to wait for. The three identical errors below are one per button.
        for (const char* b : {"LbButton2", "LbButton5", "CreateBin"}) child<QPushButton>(*w, b)->click();
        QCOMPARE(messages.errors, QStringList(3, QStringLiteral("Error! Protection isn't correct")));
        QVERIFY(messages.questions.isEmpty());
        QCOMPARE(sim.stop(), 0);
        QCOMPARE(sim.counters().at("go_to_app"), 0L);
    }
};

// Supplies main() with the application object that widgets need and runs the tests. The moc file
// has to be included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TstAutoWindow)
#include "tst_auto_window.moc"
