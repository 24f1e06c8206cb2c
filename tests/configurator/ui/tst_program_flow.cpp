// The configurator as a user drives it: the windows made as at start-up,
// a project created, its three files written through their windows, then
// the GSD file and the configuration image from the main window's steps.
#include "configurator/generators/bank_compiler.h"
#include "configurator/shell/ui/configurator_program.h"
#include "configurator/shell/ui/version_checker.h"

#include "support/temp_dir.h"
#include "support/ui/widget_lookup.h"
#include "support/ui/modal_handler.h"
#include "support/ui/recording_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Creates the item when the cell has none; setItem() hands it to the table, which then owns it.
// The text is set after that, so the table sees the edit and can signal it like a change by the
// user.
void set_cell(QTableWidget* table, int row, int column, const QString& text)
{
    // Row and column 0 of the frame table are its headers.
    QTableWidgetItem* item = table->item(row - 1, column - 1);
    if (!item) {
        item = new QTableWidgetItem;
        table->setItem(row - 1, column - 1, item);
    }
    item->setText(text);
}

// Reads a little-endian number: the loop starts at the highest byte and shifts it up, so the bytes
// 00 02 00 00 give 512. The cast to unsigned char stops bytes from 0x80 up being sign-extended
// into the sum. The caller must leave four bytes from the offset.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

// Runs the complete program against a temporary workspace. Dialog answers, the list of serial
// ports and the start of the external tool are replaced by test doubles, so no test needs hardware
// or a person at the screen.
class TstProgramFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<RecordingDialogs> dialogs;
    NoVersionChecker no_check;
    std::unique_ptr<ConfiguratorProgram> program;
    struct Started {
        QString program;
        QStringList args;
    };
    // Launches asked of the program are recorded here instead of being run. tool_starts is the
    // result the program gets back, so a test can make a launch fail.
    std::vector<Started> started;
    bool tool_starts = true;

    // Presses a button of the main window. A modal window holds up the click until it closes, so
    // the handler has to be registered beforehand, and in_window must close the window itself or
    // the click does not return.
    void click_step(const char* button, std::function<void(QDialog*)> in_window = {})
    {
        ModalHandler modal;
        if (in_window) modal.on_next_modal(std::move(in_window));
        QTest::mouseClick(child<QPushButton>(&program->main_window(), button), Qt::LeftButton);
        if (in_window) {
            QVERIFY2(modal.handled, button);
            QVERIFY(!modal.missed);
        }
    }

    // The lambda may borrow name by reference because it runs while click_step() is still waiting
    // on the window.
    void create_project(const QString& name)
    {
        click_step("Btn_New", [&](QDialog* window) {
            child<QLineEdit>(window, "E_New_Proj")->setText(name);
            QTest::mouseClick(child<QPushButton>(window, "Btn_OK"), Qt::LeftButton);
        });
    }

private slots:
    // Qt Test calls this before each test, so every one starts with an empty workspace and a
    // freshly built program. The launch record and tool_starts are members that outlive a test and
    // have to be reset by hand.
    void init()
    {
        dir = std::make_unique<TempDir>();
        state = std::make_unique<AppState>();
        dialogs = std::make_unique<RecordingDialogs>();
        started.clear();
        tool_starts = true;
        program = std::make_unique<ConfiguratorProgram>(
            *state, dir->path(), *dialogs, no_check, MakerSite{},
            [] { return std::vector<std::string>{"ttyUSB0", "ttyUSB1"}; },
            [this](const QString& p, const QStringList& a) {
                started.push_back({p, a});
                return tool_starts;
            });
        // Differs from the workspace on purpose: a tool path built from the wrong one of the two
        // folders then fails the comparison in the update test.
        state->Path_Program = dir->path() / "program folder";
        program->main_window().show();
    }

    // The program refers to the state and the dialogs. It has to go before the next init()
    // replaces them, or it would be left with dangling references.
    void cleanup() { program.reset(); }

    void every_window_exists_in_start_up_order()
    {
        const ProgramWindows& w = program->windows();
        for (ConfiguratorWindow* window : {w.FNew_Project, w.FOpenConf, w.FAbout, w.FSoftOptions, w.FParGen,
                                           w.FReceive_NMEA2000_Frame, w.FTransmit_NMEA2000_Frame, w.FBootCAN})
            QVERIFY(window != nullptr);
        QVERIFY(w.Create_GSD);
        QVERIFY(w.Update_Device);
    }

    void a_language_change_reaches_every_window()
    {
        // Each key is the title of one window, for instance STR0400 for the settings and STR1000
        // for the update window. Changing the table comes first; Change_Language() then carries
        // the new strings to the windows.
        state->Lang_Table.apply_lines({"STR0400 = Comunicazione", "STR0500 = Ricezione", "STR0600 = Trasmissione",
                                       "STR1000 = Aggiornamento", "STR0100 = Nuova", "STR0300 = Opzioni"});
        program->main_window().Change_Language();
        const ProgramWindows& w = program->windows();
        QCOMPARE(w.FParGen->windowTitle(), QStringLiteral("Comunicazione"));
        QCOMPARE(w.FReceive_NMEA2000_Frame->windowTitle(), QStringLiteral("Ricezione"));
        QCOMPARE(w.FTransmit_NMEA2000_Frame->windowTitle(), QStringLiteral("Trasmissione"));
        QCOMPARE(w.FBootCAN->windowTitle(), QStringLiteral("Aggiornamento"));
        QCOMPARE(w.FNew_Project->windowTitle(), QStringLiteral("Nuova"));
        QCOMPARE(w.FSoftOptions->windowTitle(), QStringLiteral("Opzioni"));
    }

    void from_new_project_to_gsd_and_image()
    {
        // The order matters from here on: the later steps work on the current project, and the GSD
        // file and the image are generated from the three files saved in between.
        create_project(QStringLiteral("Harbour"));
        const fs::path project = dir->path() / "PROJECTS" / "Harbour";
        QVERIFY(fs::is_directory(project / "bin"));

        click_step("Btn_Prm_Gen", [](QDialog* window) {
            child<QLineEdit>(window, "E_ID_DEV_PROFI_Slave")->setText(QStringLiteral("12"));
            QTest::mouseClick(child<QPushButton>(window, "Btn_OK"), Qt::LeftButton);
        });
        QVERIFY(fs::exists(project / "ParGen.xml"));

        click_step("Btn_Receive_Frames", [](QDialog* window) {
            auto* table = child<QTableWidget>(window, "sga");
            set_cell(table, 1, 1, QStringLiteral("$1F805")); // PGN
            // $1F805 is 129029 in hexadecimal; the receive table takes this notation as well as
            // plain decimals.
            set_cell(table, 1, 2, QStringLiteral("1"));      // Source Address
            QTest::mouseClick(child<QPushButton>(window, "Btn_OK"), Qt::LeftButton);
        });
        QVERIFY(fs::exists(project / "Receive_NMEA_2000_Frames.xml"));

        click_step("Btn_Transmit_Frames", [](QDialog* window) {
            auto* table = child<QTableWidget>(window, "sga");
            set_cell(table, 1, 1, QStringLiteral("3"));      // Priority
            set_cell(table, 1, 2, QStringLiteral("127488")); // PGN
            set_cell(table, 1, 3, QStringLiteral("2"));      // Source Address
            QTest::mouseClick(child<QPushButton>(window, "Btn_OK"), Qt::LeftButton);
        });
        QVERIFY(fs::exists(project / "Transmit_NMEA_2000_Frames.xml"));
        QVERIFY2(dialogs->errors().isEmpty(), qPrintable(dialogs->errors().join('\n')));

        const fs::path gsd = dir->path() / "harbour";
        // The answer is queued before the click because the save dialog asks for it during the
        // step. It has no extension, and the file checked next is harbour.gsd, so the program adds
        // one.
        dialogs->save_answers.push_back(QString::fromStdString(gsd.string()));
        click_step("Btn_PROFIBUS_GSD");
        QVERIFY2(fs::exists(dir->path() / "harbour.gsd"), qPrintable(dialogs->errors().join('\n')));
        // The dialog offered Harbour.gsd in the project folder; the path written is confirmed.
        QCOMPARE(dialogs->last_save_folder, QString::fromStdString((project / "Harbour.gsd").string()));
        QCOMPARE(dialogs->shown.back().text,
                 "The GSD file was written to \"" + QString::fromStdString((dir->path() / "harbour.gsd").string()) + "\".");

        // The image is written before the update window opens, so dismissing that window at once
        // still leaves bank.bin to examine.
        click_step("Btn_CreateBin", [](QDialog* update_window) { update_window->reject(); });
        const std::string image = slurp(project / "bin" / "bank.bin");
        QCOMPARE(image.size(), std::size_t(4096));
        // One receive and one transmit frame: 8 input bytes, 8 output bytes.
        const auto expected = Compile_Bank(ProjectFiles::in_folder(project));
        QVERIFY(expected.ok);
        QVERIFY(image == expected.bytes);
        // The last four bytes hold the sum of the second half without themselves: 2048 to 4091,
        // which is 2044 bytes. At most that is 2044 * 255 = 521220, so 32 bits cannot overflow.
        std::uint32_t sum = 0;
        for (std::size_t i = 2048; i < 4092; ++i) sum += static_cast<unsigned char>(image[i]);
        QCOMPARE(u32_at(image, 4092), sum);
        QVERIFY(dialogs->errors().isEmpty());
    }

    void image_that_cannot_be_written_stops_the_update()
    {
        create_project(QStringLiteral("Blocked"));
        // A folder with the image's name makes writing the file impossible, while the rest of the
        // project stays usable.
        fs::create_directories(dir->path() / "PROJECTS" / "Blocked" / "bin" / "bank.bin");
        ModalHandler modal;
        modal.on_next_modal([](QDialog* window) { window->reject(); }, 1500);
        click_step("Btn_CreateBin");
        // Here a missed window is the wanted outcome. The loop keeps events running until the
        // handler has either met a window or given up, since one might still open after the click
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(modal.handled || modal.missed, 5000);
        QVERIFY2(!modal.handled, "the update window opened although bank.bin was not written");
        QCOMPARE(dialogs->errors().size(), 1);
        QVERIFY(started.empty());
    }

    void a_tool_that_does_not_start_is_reported()
    {
        tool_starts = false;
        create_project(QStringLiteral("P2"));
        spit(dir->path() / "MASTER" / "sim40918.sim", "firmware"); // the window starts nothing without it
        click_step("Btn_CreateBin", [](QDialog* window) {
            QTest::mouseClick(child<QPushButton>(window, "Btn_Next"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(window, "Btn_Update"), Qt::LeftButton);
            window->reject();
        });
        // The attempt is recorded even though it fails, so one launch and one error together show
        // that the program tried once and reported the refusal.
        QCOMPARE(started.size(), std::size_t(1));
        QCOMPARE(dialogs->errors().size(), 1);
        QVERIFY(dialogs->errors().front().startsWith(QStringLiteral("The CAN update tool could not be started: ")));
    }

    void update_device_leads_to_the_update_window_and_the_tool()
    {
        // The blank in the name checks that the project path reaches the tool as a single argument
        // and is not split.
        create_project(QStringLiteral("Quay 7"));
        spit(dir->path() / "MASTER" / "sim40918.sim", "firmware");
        click_step("Btn_CreateBin", [](QDialog* window) {
            QCOMPARE(child<QComboBox>(window, "CB_Com")->currentText(), QStringLiteral("ttyUSB0"));
            // Index 8 comes back as the second argument "8", after the port that was preselected
            // as the first in the list.
            child<QComboBox>(window, "CB_CAN_Search")->setCurrentIndex(8);
            QTest::mouseClick(child<QPushButton>(window, "Btn_Next"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(window, "Btn_Update"), Qt::LeftButton);
            window->reject();
        });
        const fs::path project = dir->path() / "PROJECTS" / "Quay 7";
        QCOMPARE(slurp(project / "bin" / "bank.bin").size(), std::size_t(4096));
        QCOMPARE(started.size(), std::size_t(1));
        // The tool beside the configurator's executable, whatever the workspace.
        QCOMPARE(started[0].program,
                 QString::fromStdString((dir->path() / "program folder" / "CAN_40918_Update").string()));
        // The order is part of the contract with the tool: port, search index, four fixed words,
        // then the firmware path before the image path.
        const QStringList expected{QStringLiteral("ttyUSB0"), QStringLiteral("8"), QStringLiteral("FW"),
                                   QStringLiteral("FR"), QStringLiteral("PW"), QStringLiteral("PR"),
                                   QString::fromStdString((dir->path() / "MASTER" / "sim40918.sim").string()),
                                   QString::fromStdString((project / "bin" / "bank.bin").string())};
        QCOMPARE(started[0].args.mid(0, 8), expected); // then the pace, the language and the workspace
    }
};

QTEST_MAIN(TstProgramFlow)
#include "tst_program_flow.moc"
