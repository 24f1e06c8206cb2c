#include "cantool/ui/main_window.h"
#include "recording_tool_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The controlling side of a fresh pseudo-terminal: the window can connect to
// its other end, where nothing ever answers.
class SilentPty {
public:
    SilentPty()
    {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0) path_ = ptsname(fd_);
    }
    ~SilentPty()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    QString path() const { return QString::fromStdString(path_); }

private:
    int fd_ = -1;
    std::string path_;
};

} // namespace

class TstToolWindow : public QObject {
    Q_OBJECT

    RecordingToolMessages messages;

    std::unique_ptr<TFMain> make_window(std::vector<std::string> args,
                                        std::vector<std::string> ports = {"ttyS0", "ttyUSB0"})
    {
        TFMainSetup setup;
        setup.program_folder = "/nonexistent-program-folder";
        setup.port_list = [ports] { return ports; };
        setup.timing = Timing::fast();
        return std::make_unique<TFMain>(read_command_line(args), messages, setup);
    }

    void connect_to(TFMain& w, const QString& port)
    {
        w.CB_COMPort_List->setEditText(port);
        w.Btn_Connect->click();
    }

private slots:
    void init() { messages = RecordingToolMessages{}; }

    void manual_mode_layout_and_defaults()
    {
        auto w = make_window({});
        QCOMPARE(w->windowTitle(), QStringLiteral("RA40918 VAV Eruzoz"));
        QCOMPARE(w->size(), QSize(378, 592));
        QVERIFY(w->GroupBox4->isHidden());
        QVERIFY(w->Panel_Auto->isHidden());
        QVERIFY(!w->GroupBox3->isHidden());
        QVERIFY(!w->PB_Auto);
        QCOMPARE(w->LStatusCOMPort->text(), QStringLiteral("Disconnect"));
        QCOMPARE(w->CB_COMPort_List->count(), 2);
        QCOMPARE(w->CB_COMPort_List->currentText(), QStringLiteral("ttyS0"));
        QCOMPARE(w->CB_CAN_Search->count(), 12);
        QCOMPARE(w->CB_CAN_Search->currentText(), QStringLiteral("Search Baudrate"));
        QCOMPARE(w->CB_BR_C0->currentText(), QStringLiteral("250000"));
        QCOMPARE(w->CB_BR_C1->currentText(), QStringLiteral("250000"));
        QCOMPARE(w->CB_BR_C0->count(), 11);
        QCOMPARE(w->E_ID_Board->text(), QStringLiteral("0x55"));
        QCOMPARE(w->Label9->text(), QStringLiteral("---"));
        QVERIFY(w->CB_Read->isChecked());
        QCOMPARE(w->E_Protection->text(), QStringLiteral("0x00000000"));
        QCOMPARE(w->StaticText1->text(), QStringLiteral("Ver. 1.001"));
        QVERIFY(!w->T_Avvio_Auto->isActive());
        QCOMPARE(w->findChild<QPushButton*>("Btn_Search_COMPort")->toolTip(),
                 QStringLiteral("Search COM Port Avaiable"));
    }

    void port_list_refresh()
    {
        std::vector<std::string> ports = {"ttyACM0"};
        TFMainSetup setup;
        setup.port_list = [&ports] { return ports; };
        setup.timing = Timing::fast();
        TFMain w(read_command_line({}), messages, setup);
        QCOMPARE(w.CB_COMPort_List->currentText(), QStringLiteral("ttyACM0"));
        ports = {"ttyUSB1", "ttyUSB2"};
        w.Btn_Search_COMPort->click();
        QCOMPARE(w.CB_COMPort_List->count(), 2);
        QCOMPARE(w.CB_COMPort_List->currentText(), QStringLiteral("ttyUSB1"));
    }

    void automatic_mode_shrinks_to_panel()
    {
        auto w = make_window({"/nonexistent/port", "8", "FW", "NO", "NO", "NO", "/x.sim", "/y.bin"});
        QCOMPARE(w->size(), QSize(402, 162));
        QVERIFY(!w->Panel_Auto->isHidden());
        for (QGroupBox* g : {w->GroupBox1, w->GroupBox2, w->GroupBox3, w->GroupBox4}) QVERIFY(g->isHidden());
        QVERIFY(w->T_Avvio_Auto->isActive());
        QCOMPARE(w->T_Avvio_Auto->interval(), 300);
        QVERIFY(w->PB_Auto);
    }

    void items_without_write_keep_designed_layout()
    {
        auto w = make_window({"COM3", "0", "NO", "FR", "NO", "PR", "a", "b"});
        QCOMPARE(w->size(), QSize(370, 647));
        QVERIFY(!w->Panel_Auto->isHidden());
        QVERIFY(!w->GroupBox4->isHidden());
        QCOMPARE(w->CB_COMPort_List->count(), 0);
        QVERIFY(!w->T_Avvio_Auto->isActive());
        QVERIFY(w->PB_Auto);
    }

    void automatic_port_that_does_not_open_shows_its_error()
    {
        auto w = make_window({"/nonexistent/port", "8", "FW", "FR", "PW", "PR", "/x.sim", "/y.bin"});
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->auto_finished(), 20000);
        QCOMPARE(messages.errors.size(), 1);
        QVERIFY(messages.errors[0].contains(QStringLiteral("/nonexistent/port")));
        // The status lines keep what they showed.
        QCOMPARE(w->LInit->text(), QStringLiteral("Waiting..."));
        QCOMPARE(w->LFirm->text(), QStringLiteral("Waiting..."));
        QCOMPARE(w->CB_COMPort_List->currentText(), QStringLiteral("/nonexistent/port"));
        QCOMPARE(static_cast<int>(w->auto_result().exit), static_cast<int>(ToolExit::Port_Error));
    }

    void buttons_before_connect_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* b : {"BtnSearchDevice", "CreateBin", "LbButton1", "LbButton2", "LbButton3", "LbButton4",
                              "LbButton5"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }

    void buttons_before_connect()
    {
        QFETCH(QString, button);
        auto w = make_window({});
        w->findChild<QPushButton*>(button)->click();
        QCOMPARE(messages.errors, QStringList{QStringLiteral("Error! Connect ComPort and Search the device before")});
        QVERIFY(messages.questions.isEmpty());
    }

    void buttons_before_protection_accepted_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* b : {"CreateBin", "LbButton1", "LbButton2", "LbButton5"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }

    void buttons_before_protection_accepted()
    {
        QFETCH(QString, button);
        SilentPty pty;
        auto w = make_window({});
        connect_to(*w, pty.path());
        QCOMPARE(w->LStatusCOMPort->text(), QStringLiteral("COM Port Connected"));
        QVERIFY(w->Do_init);
        w->findChild<QPushButton*>(button)->click();
        QCOMPARE(messages.errors, QStringList{QStringLiteral("Error! Protection isn't correct")});
        QVERIFY(messages.questions.isEmpty());
    }

    void connect_errors_and_disconnect()
    {
        auto w = make_window({});
        connect_to(*w, QStringLiteral("/nonexistent/port"));
        QCOMPARE(w->LStatusCOMPort->text(), QStringLiteral("Error!!"));
        QVERIFY(!w->Do_init);

        SilentPty pty;
        connect_to(*w, pty.path());
        QCOMPARE(w->LStatusCOMPort->text(), QStringLiteral("COM Port Connected"));
        // Connecting again replaces the first connection instead of failing on a held port.
        connect_to(*w, pty.path());
        QCOMPARE(w->LStatusCOMPort->text(), QStringLiteral("COM Port Connected"));
        w->Btn_Disconnect->click();
        QCOMPARE(w->LStatusCOMPort->text(), QStringLiteral("Disconnect"));
        QVERIFY(!w->Do_init);
        QVERIFY(w->worker() == nullptr);
        QVERIFY(messages.errors.isEmpty());
    }

    void search_without_device_stays_responsive()
    {
        SilentPty pty;
        auto w = make_window({});
        w->show();
        connect_to(*w, pty.path());
        w->CB_CAN_Search->setCurrentIndex(8);
        int ticks = 0;
        bool refused_second = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            ++ticks;
            if (w->operation_running() && !refused_second) {
                // A second operation while the search runs is refused.
                refused_second = !w->BtnSearchDevice->isEnabled() && !w->Btn_Disconnect->isEnabled();
                w->Btn_Disconnect->click();
            }
        });
        probe.start(20);
        w->BtnSearchDevice->click();
        probe.stop();
        QCOMPARE(w->Label7->text(), QStringLiteral("Error! Device Not Found"));
        QVERIFY2(ticks > 3, "the window must keep handling events during the search");
        QVERIFY(refused_second);
        QVERIFY(w->Do_init);
        QVERIFY(!w->Protection_OK);
        QVERIFY(messages.errors.isEmpty());
    }

    void status_lines_data()
    {
        QTest::addColumn<int>("init");
        QTest::addColumn<int>("firm");
        QTest::addColumn<int>("proj");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("colours");
        QTest::newRow("start") << 0 << 0 << 1 << QStringList{"Waiting...", "Not Used", "Waiting..."}
                               << QStringList{"#000000", "#808080", "#000000"};
        QTest::newRow("writing") << 1 << 3 << 1 << QStringList{"OK", "Write in Progress...", "Waiting..."}
                                 << QStringList{"#00FF00", "#008000", "#000000"};
        QTest::newRow("not found") << 2 << 8 << 9 << QStringList{"Device Not Found", "PROTECTION", "PROTECTION"}
                                   << QStringList{"#FF0000", "#FF0000", "#FF0000"};
        QTest::newRow("files") << 1 << 7 << 7
                               << QStringList{"OK", "File Firmware not found", "File Project not found"}
                               << QStringList{"#00FF00", "#FF0000", "#FF0000"};
        QTest::newRow("reading") << 1 << 2 << 4 << QStringList{"OK", "OK", "Read in Progress..."}
                                 << QStringList{"#00FF00", "#00FF00", "#0000FF"};
    }

    void status_lines()
    {
        QFETCH(int, init);
        QFETCH(int, firm);
        QFETCH(int, proj);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, colours);
        auto w = make_window({});
        w->AggiornaLabel(init, firm, proj);
        const QLabel* lines[] = {w->LInit, w->LFirm, w->LProj};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(lines[i]->text(), texts[i]);
            QVERIFY2(lines[i]->styleSheet().contains(colours[i]), qPrintable(lines[i]->styleSheet()));
            QVERIFY(lines[i]->font().bold());
        }
    }
};

QTEST_MAIN(TstToolWindow)
#include "tst_tool_window.moc"
