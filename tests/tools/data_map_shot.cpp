// Shows the data map of a demonstration project in a real window and saves a
// picture of it (scripts/data_map_screenshot runs it under Xvfb for docs/integrator.md).
#include "configurator/datamap/ui/tf_data_map.h"
#include "configurator/generators/project_fixture.h"
#include "configurator/pgn/pgn_database.h"
#include "configurator/shell/app_state.h"
#include "support/ui/recording_dialogs.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Must exist before any widget or pixmap is made.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: data_map_shot OUT.png\n");
        return 2;
    }
    ProjectFolder project;
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
    // The four rows show different cases: two leave StartByte and NumBytes empty, one is a fast
    // packet with 24 bytes from 7, and one uses the transport protocol with 36 bytes from 0 and is
    // sent on request.
    project.receive({"PGN=\"127250\" SourceAddress=\"1\" TransportProtocol=\"N\" FastPacket=\"N\" StartByte=\"\" "
                     "NumBytes=\"\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"\" Mnemonic=\"Heading\"",
                     "PGN=\"129029\" SourceAddress=\"3\" TransportProtocol=\"N\" FastPacket=\"Y\" StartByte=\"7\" "
                     "NumBytes=\"24\" CancelData=\"Y\" OnRequest=\"N\" OnReq_Time=\"\" Mnemonic=\"GPS position\"",
                     "PGN=\"128259\" SourceAddress=\"5\" TransportProtocol=\"N\" FastPacket=\"N\" StartByte=\"\" "
                     "NumBytes=\"\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"\" Mnemonic=\"Speed\"",
                     "PGN=\"126996\" SourceAddress=\"9\" TransportProtocol=\"Y\" FastPacket=\"N\" StartByte=\"0\" "
                     "NumBytes=\"36\" CancelData=\"N\" OnRequest=\"Y\" OnReq_Time=\"5000\" Mnemonic=\"Product\""});
    project.transmit({tx_row("2", "127245", "0", "N", "Y", "N", "")});

    AppState state;
    state.Lang_Table.Default_Lang_Table();
    // The project path is set before Set_Files() is called, and the window is built only after
    // both.
    state.Proj_Path = project.path();
    state.Set_Files();
    state.Pgn_Database = load_pgn_database(pgn_database_path(ORCH_BIN_DIR));
    RecordingDialogs dialogs;
    TFDataMap window(state, dialogs, nullptr);
    // Changes the height alone, before the window is shown, so its first layout already has the
    // final size.
    window.resize(window.width(), 900);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    // Keeps handling events for 300 ms after the window appears, so layout and painting can settle
    // before the grab.
    QTest::qWait(300);
    // The picture format follows from the file name's ending, so OUT.png gives a PNG; an ending Qt
    // does not know fails here just like a folder that cannot be written.
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // A PGN database that is not available does not fail the run: the picture is still saved and
    // the exit status is still 0, so this printed line is where the reason shows.
    std::printf("%s\n", state.Pgn_Database.available ? "with PGN names" : state.Pgn_Database.why.c_str());
    return 0;
}
