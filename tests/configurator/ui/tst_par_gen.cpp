/*
 * Drives the communication settings window through its real controls and compares the outcome with
 * the settings file on disk. A typical test builds a Fixture, puts a file in place if it needs
 * one, shows the window, edits controls by object name and clicks OK or Cancel. It then looks at
 * the file, the recorded dialogs and the window's own state. Loading happens on showing, so the
 * file has to be written before show(). Every test builds its own Fixture with its own temporary
 * folder, so nothing saved by one test reaches another.
 */
#include "configurator/editors/par_gen.h"
#include "configurator/editors/ui/tf_par_gen.h"
#include "configurator/shell/app_state.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

// What Tab walks through: the focus chain's visible, enabled Tab stops.
QStringList tab_stops(QWidget* window)
{
    // The focus chain is a ring, so the walk ends when it comes back to the window. isVisibleTo()
    // asks about visibility inside the window, which leaves out children of hidden parents. The
    // names come in Tab order, so two results can be compared for order as well as content.
    QStringList names;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            names << w->objectName();
    return names;
}

} // namespace

class TstParGen : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order: the window goes first, while the state and
        // dialogs it was built with still exist, and the folder goes last.
        TempDir dir;
        AppState state;
        RecordingDialogs dialogs;
        std::unique_ptr<TFParGen> window;
        Fixture()
        {
            // The language table and the paths are filled before the window is built from the
            // state. Proj_Path has to precede Set_Files(), so that File_ParGen lands in the
            // temporary folder.
            state.Lang_Table.Default_Lang_Table();
            state.Proj_Path = dir.path();
            state.Set_Files();
            window = std::make_unique<TFParGen>(state, dialogs);
        }
        // A missing name, or a control of another type, ends the whole run through qFatal().
        // Callers can therefore use the result without a null check.
        template <class T> T* get(const char* name) const
        {
            T* w = window->findChild<T*>(QString::fromLatin1(name));
            if (!w) qFatal("no control %s", name);
            return w;
        }
        QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
        // QAbstractButton is the common base of the push buttons and tool buttons, so one helper
        // serves OK, Cancel and the small group buttons.
        void click(const char* name) const { get<QAbstractButton>(name)->click(); }
        std::string file() const { return slurp(state.File_ParGen); }
    };

private slots:
    void missingFileShowsDefaultsAndOkWritesThem()
    {
        Fixture f;
        f.window->show();
        QCOMPARE(f.get<QComboBox>("CB_Baud_NMEA2000")->currentText(), QStringLiteral("250K"));
        QCOMPARE(f.edit("E_TO_NMEA2000")->text(), QStringLiteral("0"));
        QCOMPARE(f.edit("E_ID_NMEA2000")->text(), QStringLiteral("0"));
        QCOMPARE(f.edit("E_ID_DEV_PROFI_Slave")->text(), QStringLiteral("10"));
        QCOMPARE(f.get<QComboBox>("CB_Baud_PROFI_Slave")->currentText(), QStringLiteral("Auto Baudrate"));
        QVERIFY(!f.get<QCheckBox>("CB_En_Peer_NMEA2000")->isChecked());
        QVERIFY(!f.get<QCheckBox>("CB_Module_PROFI_Slave")->isChecked());
        // Filling the controls while loading must not count as a user's change, or Cancel would
        // ask about edits nobody made.
        QVERIFY(!f.window->Is_Change);
        f.click("Btn_OK");
        QVERIFY(f.dialogs.shown.empty());
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.window->result(), int(QDialog::Accepted));
        // Ties the defaults on screen to those in code: an untouched window writes the same bytes
        // as a default-constructed ParGenSettings.
        QCOMPARE(f.file(), par_gen_bytes(ParGenSettings{}));
    }

    void valuesComeFromTheFileEachOnItsOwn()
    {
        Fixture f;
        // Each value tests a separate rule. The root element's name is not checked, "01" does not
        // tick a box while "1" does, baud rate 9 matches no entry, and the absent PROFIBUS address
        // falls back to 10 without disturbing its neighbours.
        spit(f.state.File_ParGen, "<X><NMEA2000_ID_DEV>12</NMEA2000_ID_DEV><NMEA2000_PEER_TO_PEER>01"
                                  "</NMEA2000_PEER_TO_PEER><PROFIBUS_SLAVE_MODULE>1</PROFIBUS_SLAVE_MODULE>"
                                  "<NMEA2000_BAUDRATE>9</NMEA2000_BAUDRATE><NMEA2000_TIMEOUT>$64</NMEA2000_TIMEOUT></X>");
        f.window->show();
        QCOMPARE(f.edit("E_ID_NMEA2000")->text(), QStringLiteral("12"));
        QCOMPARE(f.edit("E_ID_DEV_PROFI_Slave")->text(), QStringLiteral("10"));
        QVERIFY(!f.get<QCheckBox>("CB_En_Peer_NMEA2000")->isChecked());
        QVERIFY(f.get<QCheckBox>("CB_Module_PROFI_Slave")->isChecked());
        QCOMPARE(f.get<QComboBox>("CB_Baud_NMEA2000")->currentIndex(), -1);
        f.click("Btn_OK");
        ParGenSettings expected;
        // An unmatched baud rate leaves the combo box at index -1, and OK writes that index out as
        // it is. The timeout keeps its "$64" spelling instead of becoming 100.
        expected.NMEA2000_BAUDRATE = "-1";
        expected.NMEA2000_TIMEOUT = "$64";
        expected.NMEA2000_ID_DEV = "12";
        expected.PROFIBUS_SLAVE_MODULE = "1";
        QCOMPARE(f.file(), par_gen_bytes(expected));
    }

    // Supplies the rows for the test of the same name without _data. The values in a row follow
    // the order of the addColumn() calls. The numeric rows sit one step outside a limit: 100001
    // over 100000, 240 over 239, 126 over 125.
    void okWithAnErrorWritesNothing_data()
    {
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("id_nmea");
        QTest::addColumn<QString>("id_profibus");
        QTest::addColumn<QString>("message");
        QTest::newRow("timeout") << "100001" << "0" << "10" << "Error NMEA 2000!! TimeOut must be between 0 and 100000s";
        QTest::newRow("trailing blank") << "5 " << "0" << "10" << "Error NMEA 2000!! TimeOut must be between 0 and 100000s";
        // All three fields are wrong here, yet one message is expected: checking stops at the
        // first error, and the timeout comes first.
        QTest::newRow("all wrong") << "" << "240" << "0" << "Error NMEA 2000!! TimeOut must be between 0 and 100000s";
        QTest::newRow("nmea id") << "0" << "240" << "10" << "Error NMEA 2000!! ID Device must be between 0 and 239";
        QTest::newRow("profibus id") << "0" << "0" << "126" << "Error PROFIBUS Slave!! ID Device must be between 1 and 125";
    }
    void okWithAnErrorWritesNothing()
    {
        QFETCH(QString, timeout);
        QFETCH(QString, id_nmea);
        QFETCH(QString, id_profibus);
        QFETCH(QString, message);
        Fixture f;
        f.window->show();
        f.edit("E_TO_NMEA2000")->setText(timeout);
        f.edit("E_ID_NMEA2000")->setText(id_nmea);
        f.edit("E_ID_DEV_PROFI_Slave")->setText(id_profibus);
        f.click("Btn_OK");
        QCOMPARE(f.dialogs.errors(), QStringList{message});
        QVERIFY(f.window->isVisible());
        // No file existed before the click, so its absence shows that nothing was written, not
        // even partly.
        QVERIFY(!fs::exists(f.state.File_ParGen));
        QCOMPARE(f.edit("E_TO_NMEA2000")->text(), timeout);
    }

    // $186A0 is 65536 + 32768 + 1536 + 160 = 100000, exactly the upper limit, so the check reads
    // hexadecimal while the file keeps the typed text. A leading blank passes and is stored too,
    // unlike the trailing blank refused in the error rows. The search string also fixes the order
    // of the three elements.
    void hexTimeoutIsStoredAsTyped()
    {
        Fixture f;
        f.window->show();
        f.edit("E_TO_NMEA2000")->setText(QStringLiteral("$186A0"));
        f.edit("E_ID_NMEA2000")->setText(QStringLiteral(" 5"));
        f.click("Btn_OK");
        QVERIFY(f.dialogs.shown.empty());
        QVERIFY(f.file().find("<NMEA2000_TIMEOUT>$186A0</NMEA2000_TIMEOUT><NMEA2000_PEER_TO_PEER>0"
                              "</NMEA2000_PEER_TO_PEER><NMEA2000_ID_DEV> 5</NMEA2000_ID_DEV>") != std::string::npos);
    }

    void cancelAsksOnlyAfterAChange()
    {
        Fixture f;
        spit(f.state.File_ParGen, par_gen_bytes(ParGenSettings{}));
        f.window->show();
        f.click("Btn_Cancel");
        QVERIFY(f.dialogs.shown.empty());
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.window->result(), int(QDialog::Rejected));

        // The same window object is shown a second time, so the change mark has to start out
        // cleared again.
        f.window->show();
        QVERIFY(!f.window->Is_Change);
        f.get<QCheckBox>("CB_En_Peer_NMEA2000")->click();
        QVERIFY(f.window->Is_Change);
        f.edit("E_ID_NMEA2000")->setText(QStringLiteral("77"));
        // False answers "no" to leaving: the window stays open with the edit intact. The later
        // true lets it close, and the file still holds the defaults.
        f.dialogs.answers = {false};
        f.click("Btn_Cancel");
        QCOMPARE(f.dialogs.questions(), QStringList{QStringLiteral("Do you want to exit without saving changes?")});
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.edit("E_ID_NMEA2000")->text(), QStringLiteral("77"));
        f.dialogs.answers = {true};
        f.click("Btn_Cancel");
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.file(), par_gen_bytes(ParGenSettings{}));
        // The next showing starts from the file again.
        f.window->show();
        QCOMPARE(f.edit("E_ID_NMEA2000")->text(), QStringLiteral("0"));
    }

    void groupsCollapseAndStaySoForTheRun()
    {
        Fixture f;
        f.window->show();
        auto* nmea = f.get<QGroupBox>("GB_NMEA2000");
        auto* profibus = f.get<QGroupBox>("GB_PROFIBUS_Slave");
        // These are the open positions that the later numbers derive from. Folding the first group
        // takes 159 - 26 = 133 pixels, so the second group moves from 235 to 102 and the window
        // shrinks from 413 to 280.
        QCOMPARE(f.window->height(), 413);
        QCOMPARE(f.window->width(), 312);
        QCOMPARE(nmea->height(), 159);
        QCOMPARE(profibus->y(), 235);
        QCOMPARE(f.get<QPushButton>("Btn_OK")->y(), 372);
        QVERIFY(!f.get<QToolButton>("Btn_NMEA2000_Expande")->isVisibleTo(nmea));

        f.click("Btn_NMEA2000_Collapse");
        QCOMPARE(nmea->height(), 26);
        QCOMPARE(profibus->y(), 102);
        QCOMPARE(f.window->height(), 280);
        QVERIFY(!f.get<QComboBox>("CB_Baud_NMEA2000")->isVisibleTo(f.window.get()));
        QVERIFY(f.get<QToolButton>("Btn_NMEA2000_Expande")->isVisibleTo(nmea));
        QVERIFY(!f.get<QToolButton>("Btn_NMEA2000_Collapse")->isVisibleTo(nmea));

        // Hiding and showing reloads the field values but must leave the folded state alone.
        f.window->hide();
        f.window->show();
        QCOMPARE(f.window->height(), 280);
        QVERIFY(!f.window->GB_NMEA2000_Visible);

        // The second group gives up 98 pixels, 280 to 182. Together with the 133 before, the
        // button row moves from 372 to 141.
        f.click("Btn_PROFIBUS_Slave_Collapse");
        QCOMPARE(f.window->height(), 182);
        QCOMPARE(f.get<QPushButton>("Btn_Cancel")->y(), 141);
        f.click("Btn_NMEA2000_Expande");
        f.click("Btn_PROFIBUS_Slave_Expande");
        QCOMPARE(f.window->height(), 413);
        QVERIFY(f.get<QComboBox>("CB_Baud_NMEA2000")->isVisibleTo(f.window.get()));
    }

    void collapsedFieldsLeaveTheTabOrderAndTheButtonsAreDrawn()
    {
        Fixture f;
        f.window->show();
        for (const char* name : {"Btn_NMEA2000_Collapse", "Btn_NMEA2000_Expande", "Btn_PROFIBUS_Slave_Collapse",
                                 "Btn_PROFIBUS_Slave_Expande"}) {
            auto* b = f.get<QToolButton>(name);
            QCOMPARE(b->size(), QSize(11, 11));
            QVERIFY(!b->icon().isNull());
            QVERIFY(b->text().isEmpty());
            // NoFocus keeps these buttons out of tab_stops(), so folding a group changes the list
            // by its fields alone.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        const QStringList nmea_fields{"E_TO_NMEA2000", "CB_En_Peer_NMEA2000", "E_ID_NMEA2000", "CB_Baud_NMEA2000"};
        const QStringList open = tab_stops(f.window.get());
        for (const QString& name : nmea_fields) QVERIFY2(open.contains(name), qPrintable(open.join(' ')));

        f.click("Btn_NMEA2000_Collapse");
        QStringList folded = tab_stops(f.window.get());
        for (const QString& name : nmea_fields) QVERIFY2(!folded.contains(name), qPrintable(folded.join(' ')));
        QVERIFY(folded.contains("E_ID_DEV_PROFI_Slave"));
        QVERIFY(folded.contains("Btn_OK"));

        f.click("Btn_PROFIBUS_Slave_Collapse");
        folded = tab_stops(f.window.get());
        QVERIFY2(!folded.contains("E_ID_DEV_PROFI_Slave") && !folded.contains("CB_Module_PROFI_Slave"),
                 qPrintable(folded.join(' ')));

        f.click("Btn_NMEA2000_Expande");
        f.click("Btn_PROFIBUS_Slave_Expande");
        // Compares the complete lists, so unfolding has to restore the Tab order and not just the
        // set of fields.
        QCOMPARE(tab_stops(f.window.get()), open);
    }

    void malformedFileIsKeptAsideAndReplacedOnOk()
    {
        Fixture f;
        const std::string broken = "<Par_Gen><NMEA2000_ID_DEV>12</Par_Gen>";
        f.window->show(); // the first showing: no file, defaults
        // 33 differs from both the default 0 and the 12 in the broken file, so finding it later
        // proves it came from the previous showing.
        f.edit("E_ID_NMEA2000")->setText(QStringLiteral("33"));
        f.click("Btn_OK");
        spit(f.state.File_ParGen, broken);
        f.window->show();
        const QStringList errors = f.dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("ParGen.xml")) && errors[0].contains(QStringLiteral("line 1")),
                 qPrintable(errors[0]));
        QVERIFY(errors[0].contains(QStringLiteral("ParGen.xml.unreadable-")));
        // The controls keep the previous showing's values, and the change mark.
        QCOMPARE(f.edit("E_ID_NMEA2000")->text(), QStringLiteral("33"));
        QVERIFY(f.window->Is_Change);
        f.click("Btn_OK");
        QVERIFY(!f.window->isVisible());
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(f.dir.path()))
            if (e.path().filename().string().rfind("ParGen.xml.unreadable-", 0) == 0) kept.push_back(e.path());
        // One copy exactly: the OK that follows the failed load must not set the file aside a
        // second time. Its name has to be the one the message gave, and its bytes the unreadable
        // original.
        QCOMPARE(kept.size(), std::size_t(1));
        QVERIFY(errors[0].contains(QString::fromStdString(kept[0].filename().string())));
        QCOMPARE(slurp(kept[0]), broken);
        QVERIFY(f.file().find("<NMEA2000_ID_DEV>33</NMEA2000_ID_DEV>") != std::string::npos);
    }

    void hostileFileOpensTheWindowAnyway()
    {
        Fixture f;
        // The explicit length 4 is needed because the literal begins with a zero byte, which would
        // otherwise end the string at once. A mebibyte of control characters follows.
        spit(f.state.File_ParGen, std::string("\x00\x01\xff<", 4) + std::string(1 << 20, '\x02'));
        f.window->show();
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY(f.window->isVisible());
        // With no earlier showing to fall back on, a failed load leaves 0 here. A missing file
        // gives 10 instead, so the two cases are not treated alike.
        QCOMPARE(f.edit("E_ID_DEV_PROFI_Slave")->text(), QStringLiteral("0")); // the design value
    }

    void writeFailureKeepsTheWindowOpen()
    {
        Fixture f;
        fs::create_directory(f.state.File_ParGen); // a folder where the file must go
        // A file inside makes the folder non-empty, so a plain remove or rename cannot quietly
        // clear it out of the way.
        spit(f.state.File_ParGen / "inside", "x");
        f.window->show();
        // Showing may already have reported the unreadable path. Clearing the record makes the
        // count below belong to OK alone.
        f.dialogs.clear();
        f.click("Btn_OK");
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY(f.window->isVisible());
        QVERIFY(fs::is_directory(f.state.File_ParGen));
        QCOMPARE(slurp(f.state.File_ParGen / "inside"), std::string("x"));
    }

    void setLangFollowsTheTable()
    {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Set Communication"));
        QCOMPARE(f.get<QGroupBox>("GB_NMEA2000")->title(), QStringLiteral(" NMEA 2000 "));
        QCOMPARE(f.get<QLineEdit>("E_TO_NMEA2000")->toolTip(),
                 QStringLiteral("Insert the TimeOut of data arrived to the device. Expressed in seconds"));
        // The file holds two strings: STR0400 is the window title and STR0424 the hint on the
        // collapse button.
        const fs::path lng = f.dir / "Italiano.lng";
        spit(lng, "STR0400 = Comunicazione\nSTR0424 = Chiudi\n");
        f.state.Lang_Table.Load_Lang_File(lng);
        f.window->Set_Lang();
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Comunicazione"));
        QCOMPARE(f.get<QToolButton>("Btn_PROFIBUS_Slave_Collapse")->toolTip(), QStringLiteral("Chiudi"));
    }
};

// Q_OBJECT is used in a .cpp file, so the generated .moc has to be included after the class for
// the test to link.
QTEST_MAIN(TstParGen)
#include "tst_par_gen.moc"
