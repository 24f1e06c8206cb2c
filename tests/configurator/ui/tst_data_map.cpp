/*
 * Checks the PROFIBUS data map window against the bank compiled from the same project files. The
 * fixture writes receive and transmit rows into a project folder, points an application state at
 * it and builds the window; a test then shows the window and reads its map, its drawn cells, its
 * hints or the recorded dialogs. Showing comes before the reading, because the window takes in the
 * project files at that point. Expected offsets come from the compiled bytes, expected hints and
 * sizes from the rows the fixture wrote.
 */
#include "common/bytes.h"
#include "configurator/datamap/ui/data_map_view.h"
#include "configurator/datamap/ui/tf_data_map.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/shell/app_state.h"
#include "configurator/generators/project_fixture.h"
#include "configurator/pgn/pgn_fixture.h"
#include "support/ui/recording_dialogs.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

namespace fs = std::filesystem;

namespace {

// The window is declared last and so destroyed first, while the state and the dialogs handed to it
// still exist. The rows are on disk before it is built; a test that needs other files overwrites
// them before show().
struct Fixture {
    ProjectFolder project;
    AppState state;
    RecordingDialogs dialogs;
    std::unique_ptr<TFDataMap> window;

    explicit Fixture(bool with_database = true)
    {
        state.Lang_Table.Default_Lang_Table();
        state.Proj_Path = project.path();
        state.Set_Files();
        // Without a database the parser gets a lone brace, so the state holds a failed parse with
        // its reason, not merely an empty database.
        if (with_database) state.Pgn_Database = parse_pgn_database(kSmallCanboat, "PGN/canboat.json");
        else state.Pgn_Database = parse_pgn_database("{", "PGN/canboat.json");
        // Single frames, a fast packet from byte 2, a transport-protocol message, and transmit rows.
        project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
        // These rows take 8, 20, 134 and 8 bytes, so their data starts at PROFIBUS bytes 0, 8, 28
        // and 162. The numbers expected in the tests below follow from them; a changed length
        // moves the offsets of the rows after it.
        project.receive({rx_row("127250", "1"), rx_row("129029", "3", "N", "Y", "2", "20"),
                         rx_row("126996", "4", "Y", "N", "0", "134"), rx_row("127250", "5")});
        project.transmit({tx_row("2", "127250", "0"), tx_row("3", "127251", "0")});
        window = std::make_unique<TFDataMap>(state, dialogs, nullptr);
    }
};

// Reads one little-endian 16-bit field of a 32-byte record: record 1, field 10 is the word at byte
// 42. Both numbers count from 0.
std::uint16_t record16(const std::string& bytes, std::size_t record, std::size_t field)
{
    return load_le16(bytes, 32 * record + field);
}

} // namespace

class TstDataMap : public QObject {
    Q_OBJECT

private slots:
    void offsetsAreTheCompiledImages()
    {
        Fixture f;
        f.window->show();
        const std::string bytes = Compile_Bank(f.project.files()).bytes;
        const DataMap& m = f.window->map();
        QCOMPARE(m.input.blocks.size(), std::size_t(4));
        for (std::size_t i = 0; i < m.input.blocks.size(); ++i) {
            QCOMPARE(m.input.blocks[i].offset, std::uint32_t(record16(bytes, i, 10)));
            QCOMPARE(m.input.blocks[i].nmea_start, std::uint32_t(record16(bytes, i, 6)));
            QCOMPARE(m.input.blocks[i].count, std::uint32_t(record16(bytes, i, 8)));
        }
        // Transmit records follow 32 receive records, so the first one starts at 32 * 32 = byte
        // 1024.
        for (std::size_t i = 0; i < m.output.blocks.size(); ++i)
            QCOMPARE(m.output.blocks[i].offset, std::uint32_t(record16(bytes, 32 + i, 10)));
        QVERIFY(f.dialogs.shown.empty());

        // Each frame's cells wear its colour, from its Data_Offset on; bytes past the data are unused.
        const QImage picture = f.window->input_view().grab().toImage();
        DataMapView& view = f.window->input_view();
        for (std::size_t i = 0; i < m.input.blocks.size(); ++i) {
            const MapBlock& b = m.input.blocks[i];
            // end() is one past the block, hence the - 1: block 1 starts at 8 with 20 bytes, so
            // bytes 8 and 27 are sampled.
            for (const std::uint32_t byte : {b.offset, b.end() - 1}) {
                const QPoint centre = view.cell_rect(byte).center() + QPoint(0, 6);
                QCOMPARE(picture.pixelColor(centre + QPoint(12, 0)), DataMapView::block_colour(i));
            }
        }
        // Bytes count from 0, so byte 170, equal to the length, is the first one past the data.
        QCOMPARE(picture.pixelColor(view.cell_rect(m.input.length).center() + QPoint(12, 6)), DataMapView::unused_colour());
    }

    void hoverTellsByteFieldAndUnits()
    {
        Fixture f;
        f.window->show();
        DataMapView& view = f.window->input_view();
        // PROFIBUS byte 15: byte 9 of 129029's data (copied from byte 2 to PROFIBUS 8), inside Latitude.
        QCOMPARE(view.cell_hint(15), QStringLiteral("PROFIBUS byte 15 \u2014 GSD module 1: 64 bytes\n"
                                                    "row 2, PGN 129029 GNSS Position Data\n"
                                                    "NMEA 2000 byte 9, bits 72-79\n"
                                                    "field: Latitude (bits 56-119), resolution 1e-16, unit deg, signed"));
        // Byte 7 of the first frame is bits 56-63, which two fields share, so the hint lists both.
        QVERIFY(view.cell_hint(7).contains(QStringLiteral("field: Reference (bits 56-57), resolution 1, unsigned\n"
                                                          "field: Reserved (bits 58-63), unsigned")));
        QVERIFY(view.cell_hint(245).contains(QStringLiteral("past the limit of 244 bytes")));
        QVERIFY(view.cell_hint(245).contains(QStringLiteral("not used")));

        // A real hover asks the view for its hint.
        QHelpEvent help(QEvent::ToolTip, view.cell_rect(15).center(), view.mapToGlobal(view.cell_rect(15).center()));
        // sendEvent delivers at once, but the tip may appear later, so the check waits for it.
        QApplication::sendEvent(&view, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), view.cell_hint(15));
    }

    void modulesAndTexts()
    {
        Fixture f;
        f.window->show();
        // 8 + 20 + 134 + 8 = 170 input bytes: modules of 64, 64 and 42; transmit 16 bytes in one.
        const DataMap& m = f.window->map();
        QCOMPARE(m.input.length, 170u);
        QCOMPARE(m.input.modules.size(), std::size_t(3));
        QCOMPARE(m.input.modules[2].length, 42);
        QCOMPARE(m.output.modules.size(), std::size_t(1));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("PROFIBUS Data Map"));
        QCOMPARE(f.window->findChild<QPushButton*>("Btn_Report")->text(), QStringLiteral("&Report")); // with its access key
        QCOMPARE(f.window->findChild<QPushButton*>("Btn_Close")->toolTip(), QStringLiteral("Close the PROFIBUS Data Map"));
        QVERIFY(!f.window->findChild<QLabel*>("L_Pgn_Status")->isVisible());
    }

    void withoutDatabaseSaysWhyOnce()
    {
        Fixture f(false);
        f.window->show();
        auto* status = f.window->findChild<QLabel*>("L_Pgn_Status");
        QVERIFY(status->isVisible());
        QVERIFY(status->text().startsWith(QStringLiteral("PGN names are unavailable: PGN/canboat.json: not readable JSON")));
        QVERIFY(f.window->map().input.blocks[0].fields.empty());
        // The line break straight after the number shows that no name follows the PGN.
        QVERIFY(f.window->input_view().cell_hint(0).contains(QStringLiteral("row 1, PGN 127250\n")));
        QVERIFY2(f.dialogs.shown.empty(), "no box: the window works without names");
    }

    void projectThatDoesNotCompileIsSaid()
    {
        Fixture f;
        // Broken after the window was built, so the error must come from reading the files on
        // show().
        f.project.raw("Receive_NMEA_2000_Frames.xml", "<ReceiveNMEA2000><row");
        f.window->show();
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY(f.dialogs.errors()[0].startsWith(QStringLiteral("Error! The configuration cannot be compiled: ")));
        QVERIFY(f.window->map().input.blocks.empty());
    }

    void reportButtonWritesHtmlAndCsv()
    {
        Fixture f;
        f.window->show();
        const QString target = QString::fromStdString((f.project.path() / "commissioning").string());
        // The answer has to be queued before the click. It has no extension; both .html and .csv
        // are made from it.
        f.dialogs.save_answers.push_back(target);
        f.window->findChild<QPushButton*>("Btn_Report")->click();
        QVERIFY(fs::exists(f.project.path() / "commissioning.html"));
        QVERIFY(fs::exists(f.project.path() / "commissioning.csv"));
        QCOMPARE(f.dialogs.errors().size(), 0);
        QVERIFY(slurp(f.project.path() / "commissioning.html").find("129029 GNSS Position Data") != std::string::npos);

        // The folder no/such does not exist, so this write fails; the first click left the error
        // count at 0.
        f.dialogs.save_answers.push_back(QString::fromStdString((f.project.path() / "no" / "such" / "x.html").string()));
        f.window->findChild<QPushButton*>("Btn_Report")->click();
        QCOMPARE(f.dialogs.errors().size(), 1);
        QVERIFY(f.dialogs.errors()[0].startsWith(QStringLiteral("Error! The report cannot be written: ")));
    }
};

QTEST_MAIN(TstDataMap)
#include "tst_data_map.moc"
