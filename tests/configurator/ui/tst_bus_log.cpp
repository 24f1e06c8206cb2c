/*
 * Takes CAN logs through the bus log window into the receive frame list, up to the saved file, and
 * checks the messages for logs that cannot be read. Each test builds its own Fixture with a log, a
 * list that already holds one frame, and recorded dialogs. Btn_AddFromLog opens the window modally
 * and returns only when it is closed, so the steps for that window are handed to
 * on_bus_log_window() first and run from a timer inside the modal loop. The logs are read while
 * the event loop runs, so wait_scanned() has to come between open_logs() and any look at the
 * table.
 */
#include "configurator/buslog/ui/bus_log_window.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/project_schema.h"
#include "configurator/lang/lang_table.h"
#include "configurator/editors/ui/table_widget_grid.h"
#include "configurator/editors/ui/tf_receive_nmea2000_frame.h"
#include "configurator/shell/app_state.h"
#include "configurator/buslog/boat_log.h"
#include "configurator/buslog/scan_fixture.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace fs = std::filesystem;

namespace {

struct Fixture {
    // Declared before `log`, whose initial value is built from it; members are initialised in this
    // order.
    TempDir dir;
    AppState state;
    RecordingDialogs dialogs;
    fs::path log = dir / "boat.log";

    // The order counts: the project path is set before Set_Files(), and File_Receive is used only
    // after that call.
    Fixture()
    {
        state.Lang_Table.Default_Lang_Table();
        state.Proj_Path = dir.path();
        state.Set_Files();
        state.Pgn_Database = parse_pgn_database(kScanCanboat, "scan fixture");
        spit(log, boat().text(LogFormat::CandumpLog));
        // The list holds the compass already.
        spit(state.File_Receive, "<ReceiveNMEA2000><row PGN=\"127250\" SourceAddress=\"5\" TransportProtocol=\"\" "
                                 "FastPacket=\"\" StartByte=\"\" NumBytes=\"\" CancelData=\"\" OnRequest=\"\" "
                                 "OnReq_Time=\"\" Mnemonic=\"Heading\"/></ReceiveNMEA2000><!--SW_VERSION = 1.000-->");
    }
};

// Waits, with the event loop running, until the bus log window has read its logs.
bool wait_scanned(BusLogWindow* w)
{
    // Gives up after 30 seconds and returns false, so a scan that never ends fails the test
    // instead of hanging it.
    QElapsedTimer t;
    t.start();
    while (w->scanning() && t.elapsed() < 30000) QTest::qWait(20);
    return !w->scanning();
}

// Looks for the PGN and the source together, as the same PGN can come from several devices.
// Returns the first match, or -1, which callers check before they use the row.
int table_row(QTableWidget* table, const QString& pgn, const QString& source)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, BusLogWindow::Pgn)->text() == pgn && table->item(r, BusLogWindow::Source)->text() == source)
            return r;
    return -1;
}

// Runs `act` on the bus log window once it is shown modally; a window that
// never comes, or an act that fails, ends the modal loop instead of hanging.
void on_bus_log_window(std::function<bool(BusLogWindow*)> act, bool* acted)
{
    // Both objects are on the heap, since this function returns long before the timer first fires.
    auto* timer = new QTimer;
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, act, acted] {
        auto* w = qobject_cast<BusLogWindow*>(QApplication::activeModalWidget());
        // Tries again every 20 ms for up to 10 seconds. The cast gives null as long as no modal
        // window, or one of another type, is active.
        if (!w && started->elapsed() < 10000) return;
        // Stopped before `act` runs: `act` waits with the event loop running, and a live timer
        // would fire there and start it a second time.
        timer->stop();
        timer->deleteLater();
        delete started;
        if (!w) return;
        *acted = act(w);
        // An act that succeeds has closed the window itself with Btn_OK. A failed one may have
        // left it open, so it is closed here and the waiting click can return.
        if (!*acted) w->reject();
    });
    timer->start(20);
}

} // namespace

class TstBusLog : public QObject {
    Q_OBJECT

private slots:
    void addFromBusLogAppendsTheTickedRows()
    {
        Fixture f;
        TFReceive_NMEA2000_Frame window(f.state, f.dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool acted = false;
        on_bus_log_window(
            [&f](BusLogWindow* w) {
                w->open_logs({f.log});
                if (!wait_scanned(w)) return false;
                auto* table = w->findChild<QTableWidget*>(QStringLiteral("sgLog"));
                // All rows of the log, including the one that is in the list already.
                if (table->rowCount() != 9) return false;
                // The compass is in the list already: marked, no tick to give.
                const int compass = table_row(table, QStringLiteral("127250"), QStringLiteral("5"));
                if (compass < 0 || (table->item(compass, BusLogWindow::Add)->flags() & Qt::ItemIsUserCheckable) ||
                    table->item(compass, BusLogWindow::Add)->text() != QStringLiteral("in the list"))
                    return false;
                // One row without and two rows with the fast packet fields that are checked in the
                // grid below.
                for (auto [pgn, src] : {std::pair{"129026", "3"}, std::pair{"129029", "7"}, std::pair{"129038", "11"}}) {
                    const int r = table_row(table, QString::fromLatin1(pgn), QString::fromLatin1(src));
                    if (r < 0) return false;
                    table->item(r, BusLogWindow::Add)->setCheckState(Qt::Checked);
                }
                // The chosen row's last message, decoded.
                table->setCurrentCell(table_row(table, QStringLiteral("129026"), QStringLiteral("3")), BusLogWindow::Pgn);
                if (!w->findChild<QPlainTextEdit*>(QStringLiteral("M_Decoded"))->toPlainText().contains(QStringLiteral("SOG: 6.23 m/s")))
                    return false;
                w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
                return true;
            },
            &acted);
        // Blocks until the steps above have closed the window, so `acted` is final on the next
        // line.
        window.findChild<QPushButton*>(QStringLiteral("Btn_AddFromLog"))->click();
        QVERIFY(acted);

        TableWidgetGrid& grid = window.grid();
        using C = ReceiveCol;
        // The frame that was there stays first and the ticked ones follow it. The two fast packet
        // rows get "Y", start byte 0 and a byte count, here 43 and 28; the others leave these
        // fields empty.
        const std::vector<std::vector<std::string>> want{
            {"127250", "5", "", "", "", "", "Heading"},
            {"129026", "3", "", "", "", "", "COG & SOG, Rapid Update"},
            {"129029", "7", "", "Y", "0", "43", "GNSS Position Data"},
            {"129038", "11", "", "Y", "0", "28", "AIS Class A Position Report"},
        };
        const int cols[] = {C::PGN, C::SourceAddress, C::TransportProtocol, C::FastPacket, C::StartByte, C::NumBytes, C::Mnemonic};
        // Grid rows count from 1 and `want` from 0, hence the r - 1.
        for (int r = 1; r <= 4; ++r)
            for (int k = 0; k < 7; ++k)
                QCOMPARE(grid.cell(r, cols[k]), want[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(k)]);
        // The row after the last added one is empty, so nothing came in unticked.
        QCOMPARE(grid.cell(5, C::PGN), std::string());

        // The window's own check judges them on OK, and the file holds them.
        window.findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        QVERIFY2(f.dialogs.errors().isEmpty(), qPrintable(f.dialogs.errors().join(QStringLiteral("; "))));
        // Read back from the disk: the one frame from the Fixture and three added ones make 4.
        QCOMPARE(load_frame_list(f.state.File_Receive, receive_schema()).list.used_rows(), 4);
    }

    void unreadableLogIsSaidAndNothingIsAdded()
    {
        Fixture f;
        // A file that exists but has no bytes, so the failure comes from its content and not from
        // its path.
        spit(f.dir / "empty.log", "");
        TFReceive_NMEA2000_Frame window(f.state, f.dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool acted = false;
        on_bus_log_window(
            [&f](BusLogWindow* w) {
                w->open_logs({f.dir / "empty.log"});
                if (!wait_scanned(w)) return false;
                // OK and not Cancel: even when the user accepts, an unreadable log has nothing to
                // add.
                w->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
                return true;
            },
            &acted);
        window.findChild<QPushButton*>(QStringLiteral("Btn_AddFromLog"))->click();
        QVERIFY(acted);
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY(f.dialogs.errors().front().startsWith(QStringLiteral("The log cannot be read: ")));
        QVERIFY(f.dialogs.errors().front().contains(QStringLiteral("the file is empty")));
        // Row 1 holds the compass, so row 2 is where an added frame would have gone.
        QCOMPARE(window.grid().cell(2, ReceiveCol::PGN), std::string());
    }

    void badLinesAreNamedInTheWindowsLanguage()
    {
        Fixture f;
        std::string italian = "Italiano";
        Load_Language(f.state.Lang_Table, italian, fs::path(ORCH_SOURCE_DIR) / "LANGUAGE");
        // Two bad lines follow the good ones. The first is not a frame at all; the second has
        // three hex digits of data, which do not make whole bytes.
        spit(f.log, boat().text(LogFormat::CandumpLog) + "# a note\n(1436509099.0) can0 1FFFFFFF#112\n");
        // Built in memory with the compass in it, so that the window has a row to mark as already
        // listed.
        FrameList list(receive_schema());
        list.set_cell(1, ReceiveCol::PGN, "127250");
        list.set_cell(1, ReceiveCol::SourceAddress, "5");
        // Opened with show() and not modally, so the test goes on by itself and needs no timer.
        BusLogWindow w(f.state, f.dialogs, list);
        w.show();
        w.open_logs({f.log});
        QVERIFY(wait_scanned(&w));
        const QString lines = w.findChild<QPlainTextEdit*>(QStringLiteral("M_Lines"))->toPlainText();
        QVERIFY2(lines.contains(QStringLiteral(": non è un frame: # a note")), qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral(": il numero di byte non corrisponde ai byte")), qPrintable(lines));
        // "Already in the list" is never cut short.
        auto* table = w.findChild<QTableWidget*>(QStringLiteral("sgLog"));
        const int compass = table_row(table, QStringLiteral("127250"), QStringLiteral("5"));
        QVERIFY(compass >= 0);
        const QString mark = table->item(compass, BusLogWindow::Add)->text();
        QCOMPARE(mark, QStringLiteral("già nella lista"));
        // The column has to be wider than the mark in the language in use, which is longer here
        // than the English one.
        QVERIFY(table->columnWidth(BusLogWindow::Add) > table->fontMetrics().horizontalAdvance(mark));
    }
};

QTEST_MAIN(TstBusLog)
#include "tst_bus_log.moc"
