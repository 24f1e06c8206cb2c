/*
 * Checks the hints and advice marks that the receive and transmit frame windows put on their cells
 * from a small PGN database. The Fixture opens one of the two windows, set() types through the
 * grid, and item() and marked() read back the tooltip and the advice role from the table
 * underneath. Rows and columns count from 1, as in the grid. The two windows lay out their columns
 * differently: the PGN is in column 1 for receive and in column 2 for transmit.
 */
#include "configurator/editors/ui/pgn_cell_hints.h"
#include "configurator/editors/ui/table_widget_grid.h"
#include "configurator/editors/ui/tf_receive_nmea2000_frame.h"
#include "configurator/editors/ui/tf_transmit_nmea2000_frame.h"
#include "configurator/pgn/pgn_fixture.h"
#include "configurator/shell/app_state.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

struct Fixture {
    TempDir dir;
    AppState state;
    RecordingDialogs dialogs;
    std::unique_ptr<FrameListWindow> window;

    explicit Fixture(bool receive, bool with_database = true)
    {
        state.Lang_Table.Default_Lang_Table();
        state.Proj_Path = dir.path();
        state.Set_Files();
        // The database is in the state before the window is made. Without it the member keeps its
        // default, which is the case the last test needs.
        if (with_database) state.Pgn_Database = parse_pgn_database(kSmallCanboat, "test");
        if (receive) window = std::make_unique<TFReceive_NMEA2000_Frame>(state, dialogs);
        else window = std::make_unique<TFTransmit_NMEA2000_Frame>(state, dialogs);
        window->show();
    }
    // Grid coordinates include the header row and column as 0, while QTableWidget counts data
    // cells from 0, hence the minus one.
    QTableWidgetItem* item(int r, int c) const
    {
        return window->findChild<QTableWidget*>(QStringLiteral("sga"))->item(r - 1, c - 1);
    }
    void set(int r, int c, const char* text) const { window->grid().set_cell(r, c, text); }
    // A cell without the role yields an invalid QVariant, which reads as false, so unmarked cells
    // need no special case.
    bool marked(int r, int c) const { return item(r, c)->data(kAdviceRole).toBool(); }
};

} // namespace

class TstPgnHints : public QObject {
    Q_OBJECT

private slots:
    void pgnCellHintNamesTypeAndLength()
    {
        Fixture f(true);
        f.set(1, 1, "127250");
        f.set(1, 2, "1");
        f.set(2, 1, "1234");
        f.set(2, 2, "1");
        // This number has two definitions in the database, so the hint lists both instead of
        // choosing one.
        f.set(3, 1, "65280");
        f.set(3, 2, "1");
        QCOMPARE(f.item(1, 1)->toolTip(), QStringLiteral("127250 Vessel Heading \u2014 single frame, 8 bytes"));
        QCOMPARE(f.item(2, 1)->toolTip(), QStringLiteral("1234 not in the PGN database"));
        // Hints wrap at a readable width: compared word for word.
        QCOMPARE(f.item(3, 1)->toolTip().simplified(),
                 QStringLiteral("65280 \u2014 2 definitions:\n"
                                "65280 Manufacturer Proprietary single-frame \u2014 single frame, 8 bytes\n"
                                "65280 Furuno: Heave \u2014 single frame, 8 bytes").simplified());
        QCOMPARE(f.item(1, 2)->toolTip(), QString()); // other cells keep an empty hint
        QVERIFY(!f.marked(1, 1));
    }

    void adviceMarksTheCellAndNeverBlocks()
    {
        Fixture f(true);
        // 0x1F805 is 126976 + 2048 + 5 = 129029, so hints look up the value and not the typed
        // text. The advice appears because Fast Packet is still unticked.
        f.set(1, 1, "0x1F805");
        f.set(1, 2, "3");
        QVERIFY(f.marked(1, 1));
        QVERIFY(!f.item(1, 1)->data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(f.item(1, 1)->toolTip().simplified().startsWith(
            QStringLiteral("129029 GNSS Position Data \u2014 fast packet, variable length "
                           "advice: row 1: 129029 GNSS Position Data is a fast-packet PGN")));
        // Ticking Fast Packet takes the advice away.
        f.window->grid().toggle_check(1, 4);
        f.set(1, 5, "0");
        f.set(1, 6, "20");
        QVERIFY(!f.marked(1, 1));
        QVERIFY(f.item(1, 1)->data(Qt::DecorationRole).value<QIcon>().isNull());

        // Past the fixed length: the mark is on Num Bytes.
        f.set(2, 1, "129038");
        f.set(2, 2, "1");
        f.window->grid().toggle_check(2, 4);
        f.set(2, 5, "20");
        f.set(2, 6, "9");
        // Offset 20 plus 9 bytes ends at 29, one past the fixed length of 28. Eight bytes would
        // just fit.
        QVERIFY(f.marked(2, 6));
        QVERIFY(f.item(2, 6)->toolTip().simplified().contains(QStringLiteral("past the 28-byte length")));

        // OK still saves: advice is no check.
        f.window->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        QVERIFY(f.dialogs.shown.empty());
        QVERIFY(std::filesystem::exists(f.state.File_Receive));
    }

    void transmitFastAndDuplicates()
    {
        Fixture f(false);
        // Rows 1 and 2 share priority and source address but differ in PGN, so they do not count
        // as duplicates. Row 3 repeats the PGN and address of row 2 with priority 6, which shows
        // that priority does not tell two frames apart.
        for (int r : {1, 2}) {
            f.set(r, 1, "3");
            f.set(r, 2, r == 1 ? "129029" : "127250");
            f.set(r, 3, "0");
        }
        f.set(3, 1, "6");
        f.set(3, 2, "127250");
        f.set(3, 3, "0");
        QVERIFY(f.marked(1, 2));
        QVERIFY(f.item(1, 2)->toolTip().simplified().contains(QStringLiteral("sends its 8 bytes as one frame")));
        // Of a duplicate pair the later row carries the mark; the first stays plain.
        QVERIFY(!f.marked(2, 2));
        QVERIFY(f.marked(3, 2));
        QVERIFY(f.item(3, 2)->toolTip().simplified().contains(QStringLiteral("with source address 0 is already in row 2")));
    }

    void withoutDatabaseNoHintsAndNoMarks()
    {
        Fixture f(true, false);
        f.set(1, 1, "127250");
        f.set(1, 2, "1");
        // Empty, not "not in the PGN database": with no database loaded, an unknown number cannot
        // be told from a known one.
        QCOMPARE(f.item(1, 1)->toolTip(), QString());
        QVERIFY(!f.marked(1, 1));
    }
};

QTEST_MAIN(TstPgnHints)
#include "tst_pgn_hints.moc"
