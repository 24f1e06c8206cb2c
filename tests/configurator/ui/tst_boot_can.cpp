#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/update/ui/boot_can_window.h"
#include "configurator/shell/ui/window_style.h"
#include "support/ui/recording_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

struct Started {
    QString program;
    QStringList args;
};

} // namespace

class TstBootCan : public QObject {
    Q_OBJECT

    AppState state;
    RecordingDialogs dialogs;
    std::vector<std::string> ports;
    std::vector<Started> started;

    std::unique_ptr<TFBootCAN> make_window()
    {
        return std::make_unique<TFBootCAN>(
            state, dialogs, [this] { return ports; },
            [this](const QString& program, const QStringList& args) {
                started.push_back({program, args});
                return true;
            });
    }

    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }

private slots:
    void init()
    {
        state = AppState{};
        state.Lang_Table.Default_Lang_Table();
        state.Path_Exe = "/opt/My Tools";
        state.Path_Master = "/opt/My Tools/MASTER";
        state.Proj_Path = "/opt/My Tools/PROJECTS/P1";
        dialogs.clear();
        ports = {"ttyS0", "ttyUSB0"};
        started.clear();
    }

    void creation_texts_and_defaults()
    {
        auto w = make_window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Update Device by CAN Bus"));
        QCOMPARE(w->size(), QSize(350, 263));
        QCOMPARE(child<QLabel>(w.get(), "L_SW_Code")->text(), QStringLiteral("SW40918"));
        QCOMPARE(child<QLabel>(w.get(), "L_SW_Desc")->text(), QStringLiteral("Update Device Using the CAN Bus"));
        auto* baud = child<QComboBox>(w.get(), "CB_CAN_Search");
        QCOMPARE(baud->count(), 12);
        QCOMPARE(baud->itemText(0), QStringLiteral("Search Baudrate"));
        QCOMPARE(baud->itemText(11), QStringLiteral("1000000"));
        QCOMPARE(baud->currentIndex(), 0);
        for (const char* name : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
            QVERIFY2(child<QCheckBox>(w.get(), name)->isChecked(), name);
        QCOMPARE(child<QPushButton>(w.get(), "Btn_COM_List")->toolTip(), QStringLiteral("Update COM Ports List"));
        QCOMPARE(child<QPushButton>(w.get(), "Btn_Update")->text(), QStringLiteral("Execute Update Firmware"));
    }

    void show_lists_ports_and_opens_page_one()
    {
        auto w = make_window();
        w->show();
        auto* com = child<QComboBox>(w.get(), "CB_Com");
        QCOMPARE(com->count(), 2);
        QCOMPARE(com->currentText(), QStringLiteral("ttyS0"));
        QVERIFY(!w->page_two_shown());
        QVERIFY(child<QComboBox>(w.get(), "CB_Com")->isVisible());
        QVERIFY(!child<QCheckBox>(w.get(), "CB_Firmware")->isVisible());

        child<QPushButton>(w.get(), "Btn_Next")->click();
        QVERIFY(w->page_two_shown());
        QVERIFY(dialogs.shown.empty());
        QVERIFY(child<QCheckBox>(w.get(), "CB_Read_Conf")->isVisible());
        QVERIFY(!child<QPushButton>(w.get(), "Btn_Cancel")->isVisible());

        // The list is read again on the button and on every showing.
        ports = {"ttyACM0"};
        w->hide();
        w->show();
        QVERIFY(!w->page_two_shown());
        QCOMPARE(com->currentText(), QStringLiteral("ttyACM0"));
        ports = {"ttyUSB3", "ttyUSB4"};
        child<QPushButton>(w.get(), "Btn_COM_List")->click();
        QCOMPARE(com->count(), 2);
        QCOMPARE(com->currentText(), QStringLiteral("ttyUSB3"));
    }

    void next_refuses_empty_port()
    {
        ports.clear();
        auto w = make_window();
        w->show();
        child<QPushButton>(w.get(), "Btn_Next")->click();
        QCOMPARE(dialogs.errors(), QStringList{QStringLiteral("Error! Select the COM port to use for the Update")});
        QVERIFY(!w->page_two_shown());
        QVERIFY(started.empty());
    }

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

    void update_starts_tool_with_argument_list_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("ticks"); // FW FR PW PR as 1/0
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("text");
        const QString m = QStringLiteral("/opt/My Tools/MASTER/sim40918.sim");
        QTest::newRow("listed port, everything")
            << "ttyUSB0" << 0 << "1111" << "/opt/My Tools/PROJECTS/P1"
            << QStringList{"ttyUSB0", "0", "FW", "FR", "PW", "PR", m, "/opt/My Tools/PROJECTS/P1/bin/bank.bin"}
            << R"(ttyUSB0 0 FW FR PW PR "/opt/My Tools/MASTER/sim40918.sim" "/opt/My Tools/PROJECTS/P1/bin/bank.bin")";
        QTest::newRow("nothing ticked, index 8")
            << "ttyS0" << 8 << "0000" << "/opt/My Tools/PROJECTS/P1"
            << QStringList{"ttyS0", "8", "NO", "NO", "NO", "NO", m, "/opt/My Tools/PROJECTS/P1/bin/bank.bin"}
            << R"(ttyS0 8 NO NO NO NO "/opt/My Tools/MASTER/sim40918.sim" "/opt/My Tools/PROJECTS/P1/bin/bank.bin")";
        QTest::newRow("typed path with blank, project with blank")
            << "/tmp/dev sim/link" << 11 << "1010" << "/opt/My Tools/PROJECTS/Ship One"
            << QStringList{"/tmp/dev sim/link", "11", "FW", "NO", "PW", "NO", m,
                           "/opt/My Tools/PROJECTS/Ship One/bin/bank.bin"}
            << R"(/tmp/dev sim/link 11 FW NO PW NO "/opt/My Tools/MASTER/sim40918.sim" "/opt/My Tools/PROJECTS/Ship One/bin/bank.bin")";
    }

    void update_starts_tool_with_argument_list()
    {
        QFETCH(QString, port);
        QFETCH(int, baud);
        QFETCH(QString, ticks);
        QFETCH(QString, project);
        QFETCH(QStringList, args);
        QFETCH(QString, text);
        state.Proj_Path = project.toStdString();
        auto w = make_window();
        w->show();
        auto* com = child<QComboBox>(w.get(), "CB_Com");
        const int listed = com->findText(port);
        if (listed >= 0) com->setCurrentIndex(listed);
        else com->setEditText(port);
        child<QComboBox>(w.get(), "CB_CAN_Search")->setCurrentIndex(baud);
        child<QPushButton>(w.get(), "Btn_Next")->click();
        const char* boxes[] = {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"};
        for (int i = 0; i < 4; ++i) child<QCheckBox>(w.get(), boxes[i])->setChecked(ticks[i] == QLatin1Char('1'));

        child<QPushButton>(w.get(), "Btn_Update")->click();
        QCOMPARE(started.size(), std::size_t{1});
        QCOMPARE(started[0].program, QStringLiteral("/opt/My Tools/CAN_40918_Update"));
        QCOMPARE(started[0].args, args);
        QCOMPARE(w->command_text(), text);
        QVERIFY(w->isVisible());
        QVERIFY(w->page_two_shown());
    }

    void update_button_fits_its_caption_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("elided");
        QTest::newRow("English") << "English.lng" << false;
        QTest::newRow("Italiano") << "Italiano.lng" << false;
        QTest::newRow("a caption longer than the panel") << "" << true;
    }

    void update_button_fits_its_caption()
    {
        QFETCH(QString, language);
        QFETCH(bool, elided);
        if (language.isEmpty())
            state.Lang_Table.apply_lines({"STR1024 = " + std::string(120, 'W')});
        else
            QVERIFY(state.Lang_Table.Load_Lang_File(std::filesystem::path(ORCH_SOURCE_DIR) / "LANGUAGE" /
                                                    language.toStdString()));
        auto w = make_window();
        w->show();
        child<QPushButton>(w.get(), "Btn_Next")->click();
        auto* button = child<QPushButton>(w.get(), "Btn_Update");
        const QString caption = qs(state.text(1024));
        QVERIFY(button->width() >= 180);
        QVERIFY2(button->geometry().right() < w->width() - 8, qPrintable(caption));
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
        QCOMPARE(caption_without_mnemonic(button->text()) != caption, elided); // the access key's mark aside
        QCOMPARE(button->toolTip(), elided ? caption : QString());
    }

    void pace_choice_reaches_the_tool_data()
    {
        QTest::addColumn<int>("item");     // -1: typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tail"); // after the eight items
        QTest::newRow("described") << 0 << "" << QStringList{};
        QTest::newRow("adaptive") << 1 << "" << QStringList{"--pace", "adaptive"};
        QTest::newRow("fixed gap") << -1 << "250" << QStringList{"--pace", "250"};
        QTest::newRow("no gap") << -1 << "0" << QStringList{"--pace", "0"};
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
        QCOMPARE(pace->itemText(0), QStringLiteral("Described"));
        QCOMPARE(child<QLabel>(w.get(), "L_Pace")->text(), QStringLiteral("Pace"));
        QVERIFY(pace->toolTip().contains(QStringLiteral("microseconds")));
        if (item >= 0) pace->setCurrentIndex(item);
        else pace->setEditText(typed);
        child<QPushButton>(w.get(), "Btn_Next")->click();
        QVERIFY(w->page_two_shown());
        child<QPushButton>(w.get(), "Btn_Update")->click();
        QCOMPARE(started.size(), std::size_t{1});
        QCOMPARE(started[0].args.mid(8), tail);
        QCOMPARE(started[0].args.size(), 8 + tail.size());
    }

    void pace_typed_wrong_stays_on_page_one_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char* t : {"fast", "-5", "100001", "2.5", ""}) QTest::newRow(t) << QString::fromLatin1(t);
    }

    void pace_typed_wrong_stays_on_page_one()
    {
        QFETCH(QString, typed);
        auto w = make_window();
        w->show();
        child<QComboBox>(w.get(), "CB_Pace")->setEditText(typed);
        child<QPushButton>(w.get(), "Btn_Next")->click();
        QCOMPARE(dialogs.errors(), QStringList{QStringLiteral(
                                       "Error! The pace is Described, Adaptive or a number of microseconds from 0 to 100000")});
        QVERIFY(!w->page_two_shown());
    }

    void cancel_closes_with_cancel()
    {
        auto w = make_window();
        w->show();
        child<QPushButton>(w.get(), "Btn_Cancel")->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(started.empty());
    }
};

QTEST_MAIN(TstBootCan)
#include "tst_boot_can.moc"
