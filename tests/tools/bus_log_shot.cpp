// Pictures of the bus log window over a generated boat log, and of the
// receive list with its "Add from bus log…" button, in English and Italian:
// bus_log_shot OUT_DIR writes OUT_DIR/<language>/FBusLog.png and
// FReceive_NMEA2000_Frame.png.
#include "configurator/buslog/boat_log.h"
#include "configurator/buslog/ui/bus_log_window.h"
#include "configurator/editors/ui/tf_receive_nmea2000_frame.h"
#include "configurator/lang/lang_table.h"
#include "configurator/shell/app_state.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    // QApplication removes Qt's own options, such as -platform, from argc and argv, so the count
    // is checked only afterwards.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bus_log_shot OUT_DIR\n");
        return 2;
    }
    TempDir dir;
    const auto log = dir / "boat.log";
    // Adds two lines to the generated log: a note that is no frame, and a frame with the
    // three-digit identifier 123, which candump writes for standard 11-bit identifiers.
    spit(log, boat().text(LogFormat::CandumpLog) + "# a note left in the log\n(1436509099.0) can0 123#1122\n");
    for (std::string language : {"English", "Italiano"}) {
        // A fresh state for each language, so nothing set in the English round carries over into
        // the Italian one.
        AppState state;
        state.Lang_Table.Default_Lang_Table();
        Load_Language(state.Lang_Table, language, std::filesystem::path(ORCH_BIN_DIR) / "LANGUAGE");
        state.Proj_Path = dir.path();
        state.Set_Files();
        state.Pgn_Database = load_pgn_database(pgn_database_path(ORCH_BIN_DIR));
        // Written before the receive window is built; the second round overwrites the same file.
        spit(state.File_Receive, "<ReceiveNMEA2000><row PGN=\"127250\" SourceAddress=\"5\" TransportProtocol=\"\" "
                                 "FastPacket=\"\" StartByte=\"\" NumBytes=\"\" CancelData=\"\" OnRequest=\"\" "
                                 "OnReq_Time=\"\" Mnemonic=\"Heading\"/></ReceiveNMEA2000><!--SW_VERSION = 1.000-->");
        RecordingDialogs dialogs;
        const QString out = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/") + QString::fromStdString(language);
        // Creates missing parent folders as well, because saving a picture does not create
        // folders.
        QDir().mkpath(out);

        TFReceive_NMEA2000_Frame receive(state, dialogs);
        receive.show();
        (void)QTest::qWaitForWindowExposed(&receive);
        // Waiting this way keeps the event loop running, so pending paint events are handled
        // before the picture is taken.
        QTest::qWait(200);
        receive.grab().save(out + QStringLiteral("/FReceive_NMEA2000_Frame.png"));

        // The log window is given the list held by the receive window, which therefore has to
        // exist first.
        BusLogWindow window(state, dialogs, receive.current_list());
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        // The scan may still be running when this returns; the loop below handles events until it
        // ends, and only then are the table rows read.
        window.open_logs({log});
        while (window.scanning()) QTest::qWait(20);
        auto* table = window.findChild<QTableWidget*>(QStringLiteral("sgLog"));
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString pgn = table->item(r, BusLogWindow::Pgn)->text();
            // Ticks position rows (129026 and 129029) whose Add cell can be ticked and whose
            // source is not 9. A 129029 row from source 9 stays as it is.
            if ((pgn == QStringLiteral("129026") || pgn == QStringLiteral("129029")) &&
                (table->item(r, BusLogWindow::Add)->flags() & Qt::ItemIsUserCheckable) &&
                table->item(r, BusLogWindow::Source)->text() != QStringLiteral("9"))
                table->item(r, BusLogWindow::Add)->setCheckState(Qt::Checked);
            // Applies to ticked and unticked rows alike, so the last 129026 row ends up as the
            // current one.
            if (pgn == QStringLiteral("129026")) table->setCurrentCell(r, BusLogWindow::Pgn);
        }
        QTest::qWait(200);
        // A failure ends the program at once, so a failed English picture means no Italian one is
        // tried.
        if (!window.grab().save(out + QStringLiteral("/FBusLog.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
