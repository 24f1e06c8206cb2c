/*
 * Drives the tool's real window without a device. Each test builds a TFMain from command-line
 * items, a faked port list and a settings file in a temporary folder, then clicks its buttons and
 * reads its labels. Message boxes and file choices go to a recorder with scripted answers instead
 * of the screen. Operations run while the event loop turns, so tests wait for the window to report
 * that none is running before they look at the result. The tests go from layout and port list
 * through automatic runs, languages and remembered choices to pacing, searching and closing.
 */
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/boot/command/exit_codes.h"
#include "cantool/ui/main_window.h"
#include "cantool/ui/tool_texts.h"
#include "recording_tool_messages.h"
#include "window_children.h"
#include "support/pty.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace {

// The window connects to a fresh pseudo-terminal whose far side never
// answers; closing that side hangs the line up.
QString path_of(const Pty& pty)
{
    return QString::fromStdString(pty.path());
}

// Fills the last field from the name alone: false for names that start with ttyS, the built-in
// ports, and true for others such as ttyUSB0.
std::vector<SerialPortInfo> ports_named(const std::vector<std::string>& names)
{
    std::vector<SerialPortInfo> ports;
    for (const auto& n : names) ports.push_back(SerialPortInfo{n, "", "", n.rfind("ttyS", 0) != 0});
    return ports;
}

} // namespace

// Qt Test calls each private slot as a test, once per row if a slot of the same name ending in
// _data adds rows. The helpers above the slots are plain members and are not run by themselves.
class TstToolWindow : public QObject {
    Q_OBJECT

    RecordingToolMessages messages;
    // Held by pointer so that init can replace the folder before each test and row.
    std::unique_ptr<TempDir> home;

    // Replaces what the window would take from the machine: the serial ports, the CAN adapters,
    // the timing and the place of its settings.
    TFMainSetup setup_with(std::vector<SerialPortInfo> ports)
    {
        TFMainSetup setup;
        // A folder that does not exist, so the default firmware path is known and no image is
        // found there by chance.
        setup.program_folder = "/nonexistent-program-folder";
        // Captures the list by value, since the window may ask again after this function has
        // returned.
        setup.port_list = [ports] { return ports; };
        setup.adapter_ports = [] { return std::vector<std::string>{}; };
        setup.timing = Timing::fast();
        // Windows made within one test share this file, which is how a second window stands for a
        // restart of the tool.
        setup.settings_file = QString::fromStdString((*home / "settings.ini").string());
        return setup;
    }

    // Builds a window from command-line items, manual if there are none. The port names are given
    // as they would be found, and the window shows them in its own way.
    std::unique_ptr<TFMain> make_window(std::vector<std::string> args,
                                        std::vector<std::string> ports = {"ttyS0", "ttyUSB0"})
    {
        return std::make_unique<TFMain>(read_command_line(args), messages, setup_with(ports_named(ports)));
    }

    static QComboBox* port_box(TFMain& w) { return child<QComboBox>(w, "CB_COMPort_List"); }

    // Clicks and waits for the operation it started to end.
    static void click_and_wait(TFMain& w, const char* button, int limit_ms = 20000)
    {
        child<QPushButton>(w, button)->click();
        // On a timeout this macro returns from the helper only; the calling test goes on, already
        // marked as failed.
        QTRY_VERIFY_WITH_TIMEOUT(!w.operation_running(), limit_ms);
    }

    void connect_to(TFMain& w, const QString& port)
    {
        // Types the port instead of choosing it from the list, so a pty or a path that does not
        // exist can be used too.
        port_box(w)->setEditText(port);
        click_and_wait(w, "Btn_Connect");
    }

private slots:
    // Runs before each test and each row. Clearing the recorder matters because tests compare its
    // lists whole, and a new folder forgets the port and image an earlier test saved.
    void init()
    {
        messages = RecordingToolMessages{};
        home = std::make_unique<TempDir>();
    }

    void manual_mode_layout_and_defaults()
    {
        auto w = make_window({});
        QCOMPARE(w->windowTitle(), QStringLiteral("RA40918 VAV Eruzoz"));
        QCOMPARE(w->size(), QSize(378, 544)); // ends below the FIRMWARE group: no blank band
        QVERIFY(child(*w, "GroupBox4")->isHidden());
        QVERIFY(child(*w, "Panel_Auto")->isHidden());
        QVERIFY(!child(*w, "GroupBox3")->isHidden());
        QVERIFY(!w->PB_Auto);
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("Disconnect"));
        QCOMPARE(port_box(*w)->count(), 2);
        auto* search = child<QComboBox>(*w, "CB_CAN_Search");
        // The 12 entries are the prompt and 11 bit rates; the two boxes below hold the 11 rates
        // without a prompt. The same rate therefore stands one place later here.
        QCOMPARE(search->count(), 12);
        QCOMPARE(search->currentText(), QStringLiteral("Search Baudrate"));
        for (const char* box : {"CB_BR_C0", "CB_BR_C1"}) {
            QCOMPARE(child<QComboBox>(*w, box)->currentText(), QStringLiteral("250000"));
            QCOMPARE(child<QComboBox>(*w, box)->count(), 11);
        }
        QCOMPARE(child<QLineEdit>(*w, "E_ID_Board")->text(), QStringLiteral("0x55"));
        QCOMPARE(text_of(*w, "Label9"), QStringLiteral("---"));
        QVERIFY(child<QCheckBox>(*w, "CB_Read")->isChecked());
        QCOMPARE(child<QLineEdit>(*w, "E_Protection")->text(), QStringLiteral("0x00000000"));
        QCOMPARE(text_of(*w, "StaticText1"), QStringLiteral("Ver. 1.001"));
        // Without items on the command line the timer that starts an automatic run must stay off.
        QVERIFY(!child<QTimer>(*w, "T_Avvio_Auto")->isActive());
        QCOMPARE(child<QPushButton>(*w, "Btn_Search_COMPort")->toolTip(), QStringLiteral("Search COM Port Avaiable"));
        // The button says which image it writes.
        QCOMPARE(child<QPushButton>(*w, "LbButton5")->text(), QStringLiteral("Write Firmware: sim40918.sim"));
    }

    // What a list entry shows and what it opens are two things: the text joins name and
    // description, and the entry's data holds the port to open.
    void port_list_converters_first_with_names()
    {
        std::vector<SerialPortInfo> ports = {
            {"ttyACM0", "", "CANable", true},
            {"ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9X1-if00-port0", "FT232R USB UART", true},
            {"ttyS0", "", "", false},
        };
        TFMain w(read_command_line({}), messages, setup_with(ports));
        QComboBox* box = port_box(w);
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("ttyACM0 \u2013 CANable"));
        QCOMPARE(box->itemText(1), QStringLiteral("ttyUSB0 \u2013 FT232R USB UART"));
        QCOMPARE(box->itemText(2), QStringLiteral("ttyS0"));
        // The stable name is what opens, and what the hint shows.
        QCOMPARE(box->itemData(1).toString(), QString::fromStdString(ports[1].by_id));
        QCOMPARE(box->itemData(1, Qt::ToolTipRole).toString(), QString::fromStdString(ports[1].by_id));
        // Without a stable name, the plain port name is what opens.
        QCOMPARE(box->itemData(0).toString(), QStringLiteral("ttyACM0"));
        QCOMPARE(box->currentIndex(), 0);
    }

    void port_list_refresh()
    {
        std::vector<std::string> ports = {"ttyACM0"};
        TFMainSetup setup = setup_with({});
        // Captures by reference, unlike setup_with, so changing ports changes what the next search
        // finds. The vector is declared before the window and so outlives it.
        setup.port_list = [&ports] { return ports_named(ports); };
        TFMain w(read_command_line({}), messages, setup);
        QCOMPARE(port_box(w)->currentText(), QStringLiteral("ttyACM0"));
        ports = {"ttyUSB1", "ttyUSB2"};
        child<QPushButton>(w, "Btn_Search_COMPort")->click();
        QCOMPARE(port_box(w)->count(), 2);
        QCOMPARE(port_box(w)->currentText(), QStringLiteral("ttyUSB1"));
    }

    // The CAN adapters follow the serial ports, each as the PORT item names
    // it, in folders built like /dev and /sys/class/net; the port used last
    // comes back while it is listed, or while the device behind "slcan:" exists.
    void can_adapters_follow_the_serial_ports_data()
    {
        QTest::addColumn<QString>("last");       // {dir} stands for the folders' place
        QTest::addColumn<QString>("shown");      // what the list shows after a restart
        QTest::addColumn<int>("count");
        // The base count of 4 is two serial ports, one SLCAN and one SocketCAN entry. Only a typed
        // port that still exists adds a fifth; a port that is gone leaves the list alone and the
        // first entry is shown.
        QTest::newRow("SLCAN listed") << "slcan:{dir}/dev/ttyACM0" << "slcan:{dir}/dev/ttyACM0" << 4;
        QTest::newRow("SocketCAN listed") << "socketcan:can0" << "socketcan:can0" << 4;
        QTest::newRow("SocketCAN gone") << "socketcan:can9" << "ttyACM0 \u2013 CANable" << 4;
        QTest::newRow("SLCAN typed, there") << "slcan:{dir}/link" << "slcan:{dir}/link" << 5;
        QTest::newRow("SLCAN typed, gone") << "slcan:{dir}/gone" << "ttyACM0 \u2013 CANable" << 4;
        // The path behind this port exists, so the row shows that an unknown prefix is refused for
        // itself and not for a missing device.
        QTest::newRow("unknown adapter") << "pcan:{dir}/link" << "ttyACM0 \u2013 CANable" << 4;
    }

    void can_adapters_follow_the_serial_ports()
    {
        QFETCH(QString, last);
        QFETCH(QString, shown);
        QFETCH(int, count);
        const QString place = QString::fromStdString(home->path().string());
        // Takes its text by value because replace changes the string in place.
        const auto placed = [&](QString text) { return text.replace(QStringLiteral("{dir}"), place); };
        std::filesystem::create_directories(*home / "dev");
        for (const char* name : {"ttyACM0", "ttyUSB0", "ttyS0"}) spit(*home / "dev" / name, "");
        // Two network folders, of which only the one whose type file reads 280 may turn up as a
        // SocketCAN port; eth0 with type 1 must not.
        for (auto [name, type] : {std::pair{"can0", "280\n"}, std::pair{"eth0", "1\n"}}) {
            std::filesystem::create_directories(*home / "net" / name);
            spit(*home / "net" / name / "type", type);
        }
        spit(*home / "link", "");
        TFMainSetup setup = setup_with({{"ttyACM0", "", "CANable", true}, {"ttyUSB0", "", "", true}});
        setup.adapter_ports = [this] { return can_adapter_ports(*home / "dev", *home / "net"); };
        // The QSettings object is a temporary: it writes the file when it is destroyed at the end
        // of the statement, so the window built below finds the value.
        QSettings(QString::fromStdString((*home / "settings.ini").string()), QSettings::IniFormat)
            .setValue("port", placed(last));

        TFMain w(read_command_line({}), messages, setup);
        QComboBox* box = port_box(w);
        QCOMPARE(box->count(), count);
        const QStringList listed = {QStringLiteral("ttyACM0 \u2013 CANable"), QStringLiteral("ttyUSB0"),
                                    placed(QStringLiteral("slcan:{dir}/dev/ttyACM0")), QStringLiteral("socketcan:can0")};
        // Checks the order as well as the texts. A typed port that comes back as a fifth entry
        // stands after these four and is covered by the current text.
        for (int i = 0; i < listed.size(); ++i) {
            QCOMPARE(box->itemText(i), listed[i]);
            // What is chosen is what the tool is given as PORT.
            if (i >= 2) QCOMPARE(box->itemData(i).toString(), listed[i]);
        }
        QCOMPARE(box->currentText(), placed(shown));
    }

    // Goes through several restarts over one settings file. The first window saves the port by
    // connecting to it; later values are written straight into the file, to stand for ports that
    // could not be opened here.
    void last_port_is_remembered()
    {
        Pty pty;
        {
            auto w = make_window({});
            connect_to(*w, path_of(pty));
            QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("COM Port Connected"));
        }
        {
            // A typed path comes back while it exists, after the listed ports.
            auto w = make_window({});
            // Two listed ports and the remembered pty path make three.
            QCOMPARE(port_box(*w)->count(), 3);
            QCOMPARE(port_box(*w)->currentText(), path_of(pty));
            // A listed port comes back by its name.
            port_box(*w)->setCurrentIndex(1);
            click_and_wait(*w, "Btn_Connect"); // ttyUSB0 is not there: nothing is remembered
            QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("Error!!"));
        }
        QSettings(QString::fromStdString((*home / "settings.ini").string()), QSettings::IniFormat)
            .setValue("port", "ttyUSB0");
        auto w = make_window({});
        QCOMPARE(port_box(*w)->currentText(), QStringLiteral("ttyUSB0"));
        // Closing the pty takes its path away, so the next window is given a saved port that no
        // longer exists.
        pty.close();
        QSettings(QString::fromStdString((*home / "settings.ini").string()), QSettings::IniFormat)
            .setValue("port", path_of(pty));
        auto gone = make_window({}, {"ttyS0"});
        QCOMPARE(port_box(*gone)->count(), 1); // a vanished path is not offered
    }

    void permission_denied_says_how_to_fix_it()
    {
        // sysfs refuses a read-write open with EACCES, even to root.
        const QString refused = QStringLiteral("/sys/devices/system/cpu/online");
        if (!QFileInfo::exists(refused)) QSKIP("no sysfs here");
        auto w = make_window({});
        connect_to(*w, refused);
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("Error!!"));
        // This refusal brings a message box with advice, while a port that simply does not exist
        // shows only in the status label on a manual connect.
        QCOMPARE(messages.errors.size(), 1);
        for (const char* word : {"/sys/devices/system/cpu/online", "dialout", "udev"})
            QVERIFY2(messages.errors[0].contains(QLatin1String(word)), word);
    }

    void automatic_mode_shrinks_to_panel()
    {
        // The run is asked for by FW in the third item. Neither the port nor the images exist,
        // which does not matter because the test looks at the window before the run begins.
        auto w = make_window({"/nonexistent/port", "8", "FW", "NO", "NO", "NO", "/x.sim", "/y.bin"});
        QCOMPARE(w->size(), QSize(460, 214));
        QVERIFY(!child(*w, "Panel_Auto")->isHidden());
        QVERIFY(!child(*w, "Btn_Stop")->isHidden());
        QVERIFY(child(*w, "Btn_Close")->isHidden()); // until the run has ended
        for (const char* g : {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4"}) QVERIFY(child(*w, g)->isHidden());
        // The run starts from a timer 300 ms after the window is built. No event loop turns in
        // this test, so the timer is still waiting when it is checked.
        QVERIFY(child<QTimer>(*w, "T_Avvio_Auto")->isActive());
        QCOMPARE(child<QTimer>(*w, "T_Avvio_Auto")->interval(), 300);
        QVERIFY(w->PB_Auto);
    }

    // FR and PR are given, but NO stands in the places of FW and PW. The window then counts as
    // automatic, with PB_Auto set, yet starts nothing by itself.
    void items_without_write_keep_designed_layout()
    {
        auto w = make_window({"COM3", "0", "NO", "FR", "NO", "PR", "a", "b"});
        QCOMPARE(w->size(), QSize(370, 681));
        QVERIFY(!child(*w, "Panel_Auto")->isHidden());
        QVERIFY(!child(*w, "GroupBox4")->isHidden());
        // The list stays empty although make_window supplies two ports.
        QCOMPARE(port_box(*w)->count(), 0);
        QVERIFY(!child<QTimer>(*w, "T_Avvio_Auto")->isActive());
        QVERIFY(w->PB_Auto);
    }

    // Both images, present, in a folder of their own.
    std::vector<std::string> automatic_items(const std::string& port, const char* fw = "FW", const char* pw = "PW")
    {
        // Creates two images within their areas, 300 bytes of firmware and 4096 bytes of
        // configuration, so that a run is not refused for its files unless a test spoils them
        // afterwards.
        std::filesystem::create_directories(*home / "MASTER");
        spit(*home / "MASTER" / "sim40918.sim", std::string(300, 'f'));
        spit(*home / "bank.bin", std::string(4096, 'c'));
        // Tests change single items by their place: 6 is the firmware path and 7 the configuration
        // path.
        return {port, "8", fw, "FR", pw, "PR", (*home / "MASTER" / "sim40918.sim").string(), (*home / "bank.bin").string()};
    }

    // The end every automatic run reaches: no line still waits, Close instead of Stop.
    static void verify_ended(TFMain& w)
    {
        // A line still waiting or in progress after the end would mean that a step got no result,
        // neither done, failed nor skipped.
        for (const char* line : {"LInit", "LFirm", "LProj"}) {
            QVERIFY2(!text_of(w, line).contains(QStringLiteral("Waiting")), line);
            QVERIFY2(!text_of(w, line).contains(QStringLiteral("Progress")), line);
        }
        QVERIFY(!child(w, "Btn_Close")->isHidden());
        QVERIFY(child(w, "Btn_Stop")->isHidden());
        QVERIFY(!text_of(w, "LDevice").isEmpty());
    }

    void automatic_port_that_does_not_open_ends_failed()
    {
        // Both images are present, so the port is the one thing that can fail. The first line
        // carries the failure and the other two are skipped, not left waiting.
        auto w = make_window(automatic_items("/nonexistent/port"));
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 20000);
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY(messages.errors[0].contains(QStringLiteral("/nonexistent/port")));
        QCOMPARE(text_of(*w, "LInit"), QStringLiteral("Failed: the port did not open"));
        QCOMPARE(text_of(*w, "LFirm"), QStringLiteral("Skipped: an earlier step failed"));
        QCOMPARE(text_of(*w, "LProj"), QStringLiteral("Skipped: an earlier step failed"));
        QCOMPARE(text_of(*w, "LDevice"), QStringLiteral("Nothing was written to the device."));
        verify_ended(*w);
        QCOMPARE(port_box(*w)->currentText(), QStringLiteral("/nonexistent/port"));
        QCOMPARE(w->exit_status(), static_cast<int>(ToolExit::Port_Error));
        // Close closes: nothing runs any more.
        child<QPushButton>(*w, "Btn_Close")->click();
        // After the end the window closes without a question, as there is no run left to stop.
        QVERIFY(!w->isVisible());
        QVERIFY(messages.questions.isEmpty());
    }

    void automatic_port_this_user_may_not_open_gives_the_advice()
    {
        // sysfs refuses a read-write open with EACCES, even to root.
        const std::string refused = "/sys/devices/system/cpu/online";
        if (!QFileInfo::exists(QString::fromStdString(refused))) QSKIP("no sysfs here");
        auto w = make_window(automatic_items(refused));
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 20000);
        QCOMPARE(messages.errors.size(), 1);
        for (const char* word : {"/sys/devices/system/cpu/online", "dialout", "udev"})
            QVERIFY2(messages.errors[0].contains(QLatin1String(word)), word);
        QCOMPARE(text_of(*w, "LInit"), QStringLiteral("Failed: the port did not open"));
        // The line says only that the port did not open; the system's own reason is in its
        // tooltip.
        QVERIFY(child(*w, "LInit")->toolTip().contains(QStringLiteral("Permission denied")));
        verify_ended(*w);
    }

    // The line of the missing file names the fault, and the others are marked as skipped. A step
    // that was not asked for keeps its own reason, as in the second row, where the project line
    // says not requested.
    void automatic_file_missing_starts_nothing_and_skips_the_rest_data()
    {
        QTest::addColumn<QString>("missing");   // which file is not there
        QTest::addColumn<QString>("pw");
        QTest::addColumn<QStringList>("lines"); // INIT, FIRMWARE, PROJECT
        QTest::newRow("firmware, project skipped")
            << "firmware" << "PW"
            << QStringList{"Skipped: a file to write is missing", "File Firmware not found",
                           "Skipped: a file to write is missing"};
        QTest::newRow("firmware, project not asked")
            << "firmware" << "NO"
            << QStringList{"Skipped: a file to write is missing", "File Firmware not found",
                           "Skipped: not requested"};
        QTest::newRow("configuration")
            << "project" << "PW"
            << QStringList{"Skipped: a file to write is missing", "Skipped: a file to write is missing",
                           "File Project not found"};
    }

    void automatic_file_missing_starts_nothing_and_skips_the_rest()
    {
        QFETCH(QString, missing);
        QFETCH(QString, pw);
        QFETCH(QStringList, lines);
        Pty pty; // would hear anything the run sent
        // Asks for the configuration unless the row says NO, so one test covers both kinds of run.
        auto items = automatic_items(pty.path(), "FW", pw == "PW" ? "PW" : "NO");
        const std::string gone = (*home / (missing == "firmware" ? "gone.sim" : "gone.bin")).string();
        // Only the path item is changed; the images made above stay on disk, so exactly one of the
        // two files is missing.
        items[missing == "firmware" ? 6 : 7] = gone;
        auto w = make_window(items);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 20000);
        QCOMPARE(text_of(*w, "LInit"), lines[0]);
        QCOMPARE(text_of(*w, "LFirm"), lines[1]);
        QCOMPARE(text_of(*w, "LProj"), lines[2]);
        verify_ended(*w);
        // The full path is named, and nothing reached the port.
        QVERIFY2(text_of(*w, "LDevice").contains(QString::fromStdString(gone)), qPrintable(text_of(*w, "LDevice")));
        QVERIFY(text_of(*w, "LDevice").contains(QStringLiteral("Nothing was written to the device.")));
        QCOMPARE(w->exit_status(), static_cast<int>(ToolExit::File_Not_Found));
        QVERIFY(messages.errors.isEmpty());
        // Listens for 300 ms after the end. Silence here shows that the missing file was noticed
        // before a single byte was sent.
        QVERIFY(pty.read_bytes(1, std::chrono::milliseconds(300)).empty());
    }

    void automatic_image_refused_is_named_on_its_line_data()
    {
        QTest::addColumn<int>("firmware_size");
        QTest::addColumn<int>("configuration_size");
        QTest::addColumn<bool>("firmware_refused"); // else the configuration
        QTest::addColumn<QString>("why");           // after the path
        // Lower limit: an image must hold at least 1 byte. The configuration in this row is a good
        // one, so the refusal can come only from the firmware.
        QTest::newRow("empty firmware") << 0 << 4096 << true << ": 0 bytes, but its area takes 1 to 391167 bytes";
        // One byte more than the area takes: 391168 against 391167. The configuration row does the
        // same with 67584 against 67583, so each upper limit is tested right at its edge.
        QTest::newRow("firmware past its area")
            << 391168 << 4096 << true << ": 391168 bytes, but its area takes 1 to 391167 bytes";
        QTest::newRow("configuration reaching the protection word")
            << 300 << 67584 << false << ": 67584 bytes, but its area takes 1 to 67583 bytes";
    }

    void automatic_image_refused_is_named_on_its_line()
    {
        QFETCH(int, firmware_size);
        QFETCH(int, configuration_size);
        QFETCH(bool, firmware_refused);
        QFETCH(QString, why);
        Pty pty; // would hear anything the run sent
        auto items = automatic_items(pty.path());
        // Writes over the images from automatic_items, keeping their paths, so only the sizes
        // differ from a good run.
        spit(items[6], std::string(static_cast<std::size_t>(firmware_size), 'f'));
        spit(items[7], std::string(static_cast<std::size_t>(configuration_size), 'c'));
        auto w = make_window(items);
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 20000);
        // The text for the lines that are not at fault. One refused image holds back the other as
        // well, and the INIT line too, so nothing is sent.
        const QString skipped = QStringLiteral("Skipped: an image is empty or too large for its area: nothing was sent");
        const char* refused_line = firmware_refused ? "LFirm" : "LProj";
        const QString failed = QStringLiteral("Failed: ") + QString::fromStdString(items[firmware_refused ? 6 : 7]) + why;
        // The path may break after each folder; read as the user reads it.
        QCOMPARE(text_of(*w, refused_line).remove(QChar(0x200B)), failed);
        // Whichever of the two lines is not the refused one must say skipped.
        QCOMPARE(text_of(*w, firmware_refused ? "LProj" : "LFirm"), skipped);
        QCOMPARE(text_of(*w, "LInit"), skipped);
        QCOMPARE(text_of(*w, "LDevice"), QStringLiteral("Nothing was written to the device."));
        verify_ended(*w);
        QCOMPARE(w->exit_status(), static_cast<int>(ToolExit::Image_Refused));
        QVERIFY(messages.errors.isEmpty());
        QVERIFY(pty.read_bytes(1, std::chrono::milliseconds(300)).empty());
        // The long line wraps whole inside the window, and pushes what lies below it down.
        auto* line = child<QLabel>(*w, refused_line);
        // The label must be at least as high as its text needs at its present width, or the end of
        // the path would be cut off. The next check, above 20, shows that it grew beyond a single
        // line.
        QVERIFY(line->height() >= line->heightForWidth(line->width()));
        QVERIFY(line->height() > 20);
        // Goes down the window pair by pair: firmware line, project line, progress bar, device
        // line, Close button. Each must start at or below the end of the one before, and the
        // button must end inside the window.
        QVERIFY(child(*w, "LProj")->y() >= child(*w, "LFirm")->geometry().bottom());
        QVERIFY(child(*w, "ProgressBar1")->y() > child(*w, "LProj")->geometry().bottom());
        QVERIFY(child(*w, "LDevice")->y() > child(*w, "ProgressBar1")->geometry().bottom());
        QVERIFY(child(*w, "Btn_Close")->y() > child(*w, "LDevice")->geometry().bottom());
        QVERIFY(child(*w, "Btn_Close")->geometry().bottom() < w->height());
    }

    void automatic_window_in_italian()
    {
        TFMainSetup setup = setup_with({});
        // The texts are loaded into the setup before the window is built, since the window takes
        // its words from there.
        QVERIFY(setup.texts.load(std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE" / "Italiano.lng"));
        auto items = automatic_items("/nonexistent/port");
        // Both the firmware file and the port are missing in this run. The file is what gets
        // reported, so files are checked before the port is opened.
        items[6] = (*home / "gone.sim").string();
        TFMain w(read_command_line(items), messages, setup);
        // Read before the window has run its events, while the lines still show their starting
        // words.
        QCOMPARE(text_of(w, "LInit"), QStringLiteral("In attesa..."));
        QCOMPARE(text_of(w, "Label15"), QStringLiteral("PROGETTO :"));
        QCOMPARE(child<QPushButton>(w, "Btn_Stop")->text(), QStringLiteral("Ferma"));
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.auto_finished(), 20000);
        QCOMPARE(text_of(w, "LFirm"), QStringLiteral("File del firmware non trovato"));
        QCOMPARE(text_of(w, "LProj"), QStringLiteral("Saltato: manca un file da scrivere"));
        QCOMPARE(child<QPushButton>(w, "Btn_Close")->text(), QStringLiteral("Chiudi"));
    }

    void manual_window_in_italian()
    {
        TFMainSetup setup = setup_with({});
        QVERIFY(setup.texts.load(std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE" / "Italiano.lng"));
        TFMain w(read_command_line({}), messages, setup);
        // The bit-rate list speaks the configurator's words (its entries 1005–1016).
        auto* search = child<QComboBox>(w, "CB_CAN_Search");
        // Entry 0 is the translated prompt. The rates after it are plain numbers in either
        // language, and 250000 keeps place 8.
        QCOMPARE(search->itemText(0), QStringLiteral("Ricerca velocità"));
        QCOMPARE(search->itemText(8), QStringLiteral("250000"));
        QCOMPARE(child<QComboBox>(w, "CB_BR_C0")->itemText(0), QStringLiteral("5000"));
        QCOMPARE(text_of(w, "Label1"), QStringLiteral("Velocità CAN 0"));
        QCOMPARE(text_of(w, "Label2"), QStringLiteral("Velocità CAN 1"));
        QCOMPARE(child<QGroupBox>(w, "GroupBox4")->title(), QStringLiteral(" PROTEZIONE "));
        // The advice keeps its two commands on lines of their own.
        const QString advice = permission_advice(setup.texts, QStringLiteral("/dev/ttyS0"));
        QVERIFY2(advice.startsWith(QStringLiteral("Questo utente non può aprire /dev/ttyS0. Su Linux")), qPrintable(advice));
        // The command must stand alone between line breaks, indented by four blanks, so that it
        // can be copied without the sentence around it.
        QVERIFY(advice.contains(QStringLiteral("aggiungiti con\n    sudo usermod -aG dialout $USER\npoi esci")));
        QVERIFY(advice.contains(QStringLiteral("MODE=\"0666\"\n(con l'id")));
    }

    void read_project_summary_in_the_language_data()
    {
        QTest::addColumn<bool>("erased");
        QTest::addColumn<bool>("checksum_ok");
        QTest::addColumn<int>("bit_rate");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("italian");
        // The rate is shown in the largest fitting unit: 250000 becomes 250 kbit/s, 62500 keeps
        // its fraction as 62.5 kbit/s, and 1000000 becomes 1 Mbit/s.
        QTest::newRow("good") << false << true << 250000
                              << "Checksum OK \u00B7 250 kbit/s \u00B7 PROFIBUS address 125 \u00B7 2 receive, 1 transmit frames"
                              << "Checksum OK \u00B7 250 kbit/s \u00B7 indirizzo PROFIBUS 125 \u00B7 2 frame in ricezione, 1 in trasmissione";
        QTest::newRow("62.5 kbit/s") << false << true << 62500
                              << "Checksum OK \u00B7 62.5 kbit/s \u00B7 PROFIBUS address 125 \u00B7 2 receive, 1 transmit frames"
                              << "Checksum OK \u00B7 62.5 kbit/s \u00B7 indirizzo PROFIBUS 125 \u00B7 2 frame in ricezione, 1 in trasmissione";
        QTest::newRow("1 Mbit/s") << false << true << 1000000
                              << "Checksum OK \u00B7 1 Mbit/s \u00B7 PROFIBUS address 125 \u00B7 2 receive, 1 transmit frames"
                              << "Checksum OK \u00B7 1 Mbit/s \u00B7 indirizzo PROFIBUS 125 \u00B7 2 frame in ricezione, 1 in trasmissione";
        // With a wrong checksum the rate, address and frame counts are left out, since they would
        // come from data that cannot be relied on; the two sums are shown instead.
        QTest::newRow("checksum wrong") << false << false << 250000
                              << "Checksum wrong (stored 0000ABCD, sum 00001234): not a valid configuration"
                              << "Checksum errato (memorizzato 0000ABCD, somma 00001234): non è una configurazione valida";
        // The checksum is not right here either, yet the line speaks of an erased area: that case
        // is told before the checksum is looked at.
        QTest::newRow("erased") << true << false << 0 << "No configuration: the area is erased"
                                << "Nessuna configurazione: l'area è cancellata";
    }

    // Read Project's line over the decoded data; the window shows it after a read (tst_auto_window).
    void read_project_summary_in_the_language()
    {
        QFETCH(bool, erased);
        QFETCH(bool, checksum_ok);
        QFETCH(int, bit_rate);
        QFETCH(QString, english);
        QFETCH(QString, italian);
        ConfigSummary s;
        s.erased = erased;
        s.checksum_ok = checksum_ok;
        // Shown as eight hex digits, so ABCD appears as 0000ABCD and 1234 as 00001234.
        s.checksum_stored = 0xABCD;
        s.checksum_computed = 0x1234;
        s.bit_rate = static_cast<std::uint32_t>(bit_rate);
        s.profibus_address = 125;
        s.receive_count = 2;
        s.transmit_count = 1;
        // ToolTexts without a loaded file gives the built-in English words.
        QCOMPARE(config_summary_words(ToolTexts{}, s), english);
        // The engine's own English line says the same.
        QCOMPARE(QString::fromStdString(config_summary_text(s)), english);
        ToolTexts t;
        QVERIFY(t.load(std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE" / "Italiano.lng"));
        QCOMPARE(config_summary_words(t, s), italian);
    }

    void language_comes_from_the_option_or_the_workspace()
    {
        namespace fs = std::filesystem;
        const fs::path program = *home / "program", work = *home / "work";
        // The two folders differ in case on purpose, LANGUAGE beside the program and language in
        // the workspace, as the function must find both.
        fs::create_directories(program / "LANGUAGE");
        fs::create_directories(work / "language");
        // One line is enough: it shows that a loaded entry replaces its English text while entries
        // that the file lacks do not.
        spit(program / "LANGUAGE" / "Italiano.lng", "STR1129 = Bene\n");
        spit(program / "LANGUAGE" / "English.lng", "");
        spit(work / "language" / "Deutsch.lng", "");
        // Started by the configurator: its language.
        QVERIFY(tool_language_file("Italiano", work, program) == std::optional(program / "LANGUAGE" / "Italiano.lng"));
        // By hand: the language the workspace saved, its own file before the shipped one.
        spit(work / "Orchestor.xml", "<Setting><lastlang><language>Deutsch</language></lastlang></Setting>");
        QVERIFY(tool_language_file("", work, program) == std::optional(work / "language" / "Deutsch.lng"));
        // A language without its file: English, as in the configurator.
        QVERIFY(tool_language_file("Klingon", work, program) == std::optional(program / "LANGUAGE" / "English.lng"));
        ToolTexts t;
        QVERIFY(t.load(program / "LANGUAGE" / "Italiano.lng"));
        QCOMPARE(t(UpdTxt::UpdOk), QStringLiteral("Bene"));
        QCOMPARE(t(UpdTxt::UpdWaiting), QStringLiteral("Waiting...")); // lines the file lacks stay English
        // --workspace wins over the rule; without it, a writable program folder is the workspace.
        QVERIFY(tool_workspace(work.string(), program, "/data") == work);
        // The program folder was made inside the test's own folder and can be written, so it is
        // chosen over /data.
        QVERIFY(tool_workspace("", program, "/data") == program);
    }

    void firmware_image_remembered_across_a_restart()
    {
        namespace fs = std::filesystem;
        spit(*home / "release.sim", "x");
        {
            auto w = make_window({});
            // The scripted answer to the file dialog that the click below opens.
            messages.files = {QString::fromStdString((*home / "release.sim").string())};
            child<QPushButton>(*w, "Btn_Firmware_File")->click();
        }
        auto w = make_window({});
        // The first window is gone by now, so the path can have come only through the settings
        // file.
        QVERIFY(w->firmware_image() == *home / "release.sim");
        QCOMPARE(child<QPushButton>(*w, "LbButton5")->text(), QStringLiteral("Write Firmware: release.sim"));
        // A remembered image that has gone: the workspace's own again.
        fs::remove(*home / "release.sim");
        auto again = make_window({});
        // The saved path still stands in the settings, but its file does not exist, so the default
        // image is back.
        QVERIFY(again->firmware_image() == std::filesystem::path("/nonexistent-program-folder/master/sim40918.sim"));
    }

    void buttons_before_connect_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* b : {"BtnSearchDevice", "CreateBin", "LbButton2", "LbButton3", "LbButton4", "LbButton5"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }

    void buttons_before_connect()
    {
        QFETCH(QString, button);
        auto w = make_window({});
        // Looks the button up by its object name, which the row supplies. The click must end in
        // one error box, without a question and without starting an operation.
        w->findChild<QPushButton*>(button)->click();
        QCOMPARE(messages.errors, QStringList{QStringLiteral("Error! Connect ComPort and Search the device before")});
        QVERIFY(messages.questions.isEmpty());
        QVERIFY(!w->operation_running());
    }

    // These three buttons need more than a connection. The test connects but never searches, so
    // the device's protection has not been accepted.
    void buttons_before_protection_accepted_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* b : {"CreateBin", "LbButton2", "LbButton5"}) QTest::newRow(b) << QString::fromLatin1(b);
    }

    void buttons_before_protection_accepted()
    {
        QFETCH(QString, button);
        Pty pty;
        auto w = make_window({});
        connect_to(*w, path_of(pty));
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("COM Port Connected"));
        // Shows that the connection stands, so the error below is about the protection and not the
        // one from the test before.
        QVERIFY(w->Do_init);
        w->findChild<QPushButton*>(button)->click();
        // The whole list is compared, so connecting must not have shown a box of its own.
        QCOMPARE(messages.errors, QStringList{QStringLiteral("Error! Protection isn't correct")});
        QVERIFY(messages.questions.isEmpty());
    }

    void write_project_is_off_with_its_reason()
    {
        Pty pty;
        auto w = make_window({});
        connect_to(*w, path_of(pty));
        auto* write = child<QPushButton>(*w, "LbButton1");
        // LbButton1 stays off on a standing connection, while LbButton2 below is on. This is
        // therefore a rule for writing a project and not a sign of a missing connection.
        QVERIFY(!write->isEnabled());
        QVERIFY(write->toolTip().contains(QStringLiteral("written from the configurator")));
        for (const char* c : {"CB_BR_C0", "CB_BR_C1", "E_ID_Board"}) QVERIFY2(!child(*w, c)->isEnabled(), c);
        QVERIFY(child<QPushButton>(*w, "LbButton2")->isEnabled());
    }

    void pace_is_taken_at_connect_data()
    {
        // Chooses between the two ways to set the pace: an entry of the list by its place, or a
        // number typed into the box.
        QTest::addColumn<int>("item"); // -1: typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("gap");
        QTest::newRow("standard") << 0 << "" << int(PaceMode::Standard) << 0;
        QTest::newRow("adaptive") << 1 << "" << int(PaceMode::Adaptive) << 0;
        QTest::newRow("fixed") << -1 << "500" << int(PaceMode::Fixed) << 500;
    }

    void pace_is_taken_at_connect()
    {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(int, mode);
        QFETCH(int, gap);
        Pty pty;
        auto w = make_window({});
        auto* pace = child<QComboBox>(*w, "CB_Pace");
        QCOMPARE(pace->currentText(), QStringLiteral("Standard"));
        if (item >= 0) pace->setCurrentIndex(item);
        else pace->setEditText(typed);
        connect_to(*w, path_of(pty));
        QVERIFY(w->Do_init);
        // Asks the worker for the timing it really uses, not the box for what it shows.
        QCOMPARE(int(w->worker()->timing().pace_mode), mode);
        // The gap has a meaning for the fixed pace only, so the other rows leave it unchecked.
        if (mode == int(PaceMode::Fixed)) QCOMPARE(int(w->worker()->timing().pace_gap.count()), gap);
        QVERIFY(!pace->isEnabled()); // the connection keeps its pace
        // Disconnecting gives the choice back, and the next connection takes the pace anew.
        click_and_wait(*w, "Btn_Disconnect");
        QVERIFY(pace->isEnabled());
    }

    void pace_typed_wrong_is_refused()
    {
        Pty pty;
        auto w = make_window({});
        // Neither a listed entry nor a number. The pace is read before the port is opened, so the
        // status must still say Disconnect although the pty would have opened.
        child<QComboBox>(*w, "CB_Pace")->setEditText(QStringLiteral("fast"));
        connect_to(*w, path_of(pty));
        QCOMPARE(messages.errors,
                 QStringList{QStringLiteral("The pace is Standard, Adaptive or a number of microseconds from 0 to 1000000.")});
        QVERIFY(!w->Do_init);
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("Disconnect"));
    }

    void connect_errors_and_disconnect()
    {
        auto w = make_window({});
        connect_to(*w, QStringLiteral("/nonexistent/port"));
        // A port that does not exist is told by the label alone; the check at the end of this test
        // finds no message box for it.
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("Error!!"));
        QVERIFY(!w->Do_init);

        Pty pty;
        connect_to(*w, path_of(pty));
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("COM Port Connected"));
        // Connecting again replaces the first connection instead of failing on a held port.
        connect_to(*w, path_of(pty));
        // The port layer refuses a second open of a port in use, so the window has to let go of
        // its first connection before it opens the new one.
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("COM Port Connected"));
        click_and_wait(*w, "Btn_Disconnect");
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("Disconnect"));
        QVERIFY(!w->Do_init);
        // The worker belongs to the connection and goes with it.
        QVERIFY(w->worker() == nullptr);
        QVERIFY(messages.errors.isEmpty());
    }

    void search_without_device_stays_responsive()
    {
        Pty pty;
        auto w = make_window({});
        w->show();
        connect_to(*w, path_of(pty));
        // Picks the single rate 250000, which keeps the search short and makes its message read 1
        // of 1.
        child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
        int ticks = 0;
        bool refused_second = false;
        QStringList said;
        QTimer probe;
        // Passing the window as context ties the connection to its life, as the lambda uses it at
        // each tick.
        QObject::connect(&probe, &QTimer::timeout, w.get(), [&] {
            ++ticks;
            // Keeps a text only when it differs from the last, giving the sequence of messages
            // rather than one entry for each tick.
            if (said.isEmpty() || said.last() != text_of(*w, "Label7")) said << text_of(*w, "Label7");
            if (w->operation_running() && !refused_second) {
                // A second operation while the search runs is refused.
                auto* disconnect = child<QPushButton>(*w, "Btn_Disconnect");
                refused_second = !child<QPushButton>(*w, "BtnSearchDevice")->isEnabled() && !disconnect->isEnabled();
                // Clicking a disabled button does nothing in Qt, so the search must go on and end
                // with its own message.
                disconnect->click();
            }
        });
        probe.start(20);
        child<QPushButton>(*w, "BtnSearchDevice")->click();
        QVERIFY(w->operation_running()); // the click returned at once
        QTRY_VERIFY_WITH_TIMEOUT(!w->operation_running(), 30000);
        probe.stop();
        QCOMPARE(text_of(*w, "Label7"), QStringLiteral("Error! Device Not Found"));
        // The probe fires every 20 ms on the window's own event loop; if the search ran there, it
        // would hardly fire at all.
        QVERIFY2(ticks > 3, "the window must keep handling events during the search");
        // The search says which rate it tries.
        QVERIFY2(said.contains(QStringLiteral("Searching 250 kbit/s (1 of 1)\u2026")), qPrintable(said.join(" | ")));
        QVERIFY(refused_second);
        // A search without an answer does not cost the connection: the port stays open for another
        // try, but the protection remains unaccepted.
        QVERIFY(w->Do_init);
        QVERIFY(!w->Protection_OK);
        QVERIFY(messages.errors.isEmpty());
    }

    void closing_during_an_operation_stops_it()
    {
        Pty pty;
        auto w = make_window({});
        w->show();
        connect_to(*w, path_of(pty));
        // No rate is chosen, so the search has the whole list before it and is still running when
        // the window closes.
        child<QPushButton>(*w, "BtnSearchDevice")->click();
        QVERIFY(w->operation_running());
        // The search is under way once its first lines reach the line.
        QVERIFY(!pty.read_bytes(1, std::chrono::seconds(10)).empty());
        QElapsedTimer t;
        t.start();
        QVERIFY(w->close());
        // Well below the length of a full search, so the close must have interrupted it. No
        // operation may be left running afterwards.
        QVERIFY2(t.elapsed() < 2000, "closing must not wait for the search to run out");
        QVERIFY(!w->operation_running());
        QVERIFY(messages.errors.isEmpty());
        // Nothing arrives after the close: the operation's end is dropped.
        QTest::qWait(100);
        QVERIFY(messages.errors.isEmpty());
        w.reset();
    }

    void dead_line_shows_the_port_lost()
    {
        Pty pty;
        auto w = make_window({});
        w->show();
        connect_to(*w, path_of(pty));
        // Put there by hand, so the zero checked below shows that the loss cleared the bar.
        child<QProgressBar>(*w, "GPB")->setValue(40); // an old figure
        // Hangs the line up while no operation runs; the window learns of it from the search that
        // follows.
        pty.close();
        click_and_wait(*w, "BtnSearchDevice", 30000);
        QCOMPARE(text_of(*w, "LStatusCOMPort"), QStringLiteral("Port lost"));
        QCOMPARE(child<QProgressBar>(*w, "GPB")->value(), 0);
        QVERIFY(!w->Do_init);
        // One lost line gives one box, however many steps of the search it spoils.
        QCOMPARE(messages.errors.size(), 1);
        // Every button now asks for a new Connect.
        child<QPushButton>(*w, "CreateBin")->click();
        QCOMPARE(messages.errors.last(), QStringLiteral("Error! Connect ComPort and Search the device before"));
    }

    void firmware_image_can_be_chosen()
    {
        auto w = make_window({});
        auto* write = child<QPushButton>(*w, "LbButton5");
        QCOMPARE(write->toolTip(), QStringLiteral("/nonexistent-program-folder/master/sim40918.sim"));
        // A path with a blank and capital letters, to show that the name is carried over
        // unchanged.
        messages.files = {QStringLiteral("/images/release 2.1/SIM40918.SIM")};
        child<QPushButton>(*w, "Btn_Firmware_File")->click();
        // The dialog starts in the folder of the current image.
        QCOMPARE(messages.files_offered, QStringList{QStringLiteral("/nonexistent-program-folder/master")});
        QCOMPARE(write->text(), QStringLiteral("Write Firmware: SIM40918.SIM"));
        QCOMPARE(write->toolTip(), QStringLiteral("/images/release 2.1/SIM40918.SIM"));
        QCOMPARE(w->firmware_image(), std::filesystem::path("/images/release 2.1/SIM40918.SIM"));
        // The script is used up, so the recorder returns an empty name, which stands for Cancel.
        child<QPushButton>(*w, "Btn_Firmware_File")->click(); // cancelled: the choice stays
        QCOMPARE(write->text(), QStringLiteral("Write Firmware: SIM40918.SIM"));
    }

    // Each row gives one state number per line. The same number need not mean the same on each: 0
    // is Waiting on the INIT line but Not Used on the FIRMWARE line, and PROTECTION is 8 there but
    // 9 on the PROJECT line.
    void status_lines_data()
    {
        QTest::addColumn<int>("init");
        QTest::addColumn<int>("firm");
        QTest::addColumn<int>("proj");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("colours");
        // Colours that read at 4.5:1 or more on the window's grey.
        QTest::newRow("start") << 0 << 0 << 1 << QStringList{"Waiting...", "Not Used", "Waiting..."}
                               << QStringList{"#000000", "#595959", "#000000"};
        QTest::newRow("writing") << 1 << 3 << 1 << QStringList{"OK", "Write in Progress...", "Waiting..."}
                                 << QStringList{"#1B6E20", "#1B5E20", "#000000"};
        QTest::newRow("not found") << 2 << 8 << 9 << QStringList{"Device Not Found", "PROTECTION", "PROTECTION"}
                                   << QStringList{"#B3141C", "#B3141C", "#B3141C"};
        QTest::newRow("files") << 1 << 7 << 7
                               << QStringList{"OK", "File Firmware not found", "File Project not found"}
                               << QStringList{"#1B6E20", "#B3141C", "#B3141C"};
        QTest::newRow("reading") << 1 << 2 << 4 << QStringList{"OK", "OK", "Read in Progress..."}
                                 << QStringList{"#1B6E20", "#1B6E20", "#0D47A1"};
    }

    void status_lines()
    {
        QFETCH(int, init);
        QFETCH(int, firm);
        QFETCH(int, proj);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, colours);
        auto w = make_window({});
        // Sets the three states directly, without a run, so combinations that are hard to bring
        // about with a device can be checked.
        w->AggiornaLabel(init, firm, proj);
        const char* lines[] = {"LInit", "LFirm", "LProj"};
        for (int i = 0; i < 3; ++i) {
            auto* line = child<QLabel>(*w, lines[i]);
            QCOMPARE(line->text(), texts[i]);
            // Looks for the colour within the style sheet, which may hold other settings as well.
            QVERIFY2(line->styleSheet().contains(colours[i]), qPrintable(line->styleSheet()));
            QVERIFY(line->font().bold());
        }
    }
};

// Supplies main with the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstToolWindow)
#include "tst_tool_window.moc"
