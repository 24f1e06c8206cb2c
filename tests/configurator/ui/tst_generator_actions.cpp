/*
 * Runs the compile and GSD actions against a temporary project and checks both the messages shown
 * and the files left on disk. Before each test a new project folder with an empty bin is made, and
 * the application state and dialog recorder start afresh. A test writes the XML inputs it needs,
 * runs an action, then compares the recorded dialogs and the output. Answers for the save dialog
 * and for questions are queued before the action starts, because it asks for them while it runs.
 */
#include <QCryptographicHash>
#include <QtTest>

#include <filesystem>

#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/generator_actions.h"
#include "support/temp_dir.h"
#include "support/ui/recording_dialogs.h"

namespace fs = std::filesystem;

namespace {

// These are compared whole with the recorded texts, so they have to match the wording that
// Default_Lang_Table gives.
const QString kNoParGen = QStringLiteral("Error! Set Communication parameters not present");
const QString kNotCorrect = QStringLiteral("Error! The Configuration opened is not correct");
const QString kOverwrite = QStringLiteral("File already exists! Do you want to overwrite the file?");

const std::string kParGen = "<Par_Gen><PROFIBUS_SLAVE_MODULE>0</PROFIBUS_SLAVE_MODULE></Par_Gen>";
const std::string kOneReceiveRow =
    "<ReceiveNMEA2000><row PGN=\"0x1F805\" SourceAddress=\"3\" TransportProtocol=\"N\" FastPacket=\"N\" "
    "StartByte=\"\" NumBytes=\"\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"\" Mnemonic=\"\"/></ReceiveNMEA2000>";

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

} // namespace

class TestGeneratorActions : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    AppState state;
    RecordingDialogs dialogs;

    fs::path project() const { return dir->path(); }

private slots:
    // Qt Test calls this before every test function and before every data row, so files, state and
    // queued answers from one row can't reach the next.
    void init()
    {
        dir = std::make_unique<TempDir>();
        fs::create_directory(project() / "bin");
        state = AppState{};
        state.Lang_Table.Default_Lang_Table();
        state.Proj_Path = project();
        // The file paths depend on Proj_Path, so this comes after it is set. The "no project" row
        // calls it again after clearing the path.
        state.Set_Files();
        dialogs = RecordingDialogs{};
    }

    void update_writes_the_image()
    {
        spit(project() / "Receive_NMEA_2000_Frames.xml", kOneReceiveRow);
        QVERIFY(Update_Device_Compile(nullptr, state, dialogs));
        // A successful update is silent, whereas Compile_Only reports its result in a box.
        QVERIFY(dialogs.shown.empty());
        const std::string bytes = slurp(project() / "bin" / "bank.bin");
        QCOMPARE(bytes.size(), std::size_t(4096));
        // The first byte equals the row's SourceAddress 3. The next three are its PGN 0x1F805 with
        // the low byte first: 05 F8 01.
        QCOMPARE(bytes.substr(0, 4), std::string("\x03\x05\xF8\x01", 4));
    }

    // Compile alone writes bin/bank.bin and says where, with the SHA-256 of
    // the bytes on disk; a failure says why and writes nothing.
    void compile_says_where_and_its_checksum()
    {
        spit(project() / "Receive_NMEA_2000_Frames.xml", kOneReceiveRow);
        Compile_Only(nullptr, state, dialogs);
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        QCOMPARE(dialogs.shown[0].kind, RecordingDialogs::Shown::Information);
        const fs::path bank = project() / "bin" / "bank.bin";
        const QByteArray sum = QCryptographicHash::hash(QByteArray::fromStdString(slurp(bank)), QCryptographicHash::Sha256);
        QCOMPARE(dialogs.shown[0].text, "The configuration image was written to \"" + qpath(bank) + "\".\nSHA-256: " +
                                            QString::fromLatin1(sum.toHex()));

        dialogs.clear();
        // The image from the first run has to go, or its presence at the end would say nothing
        // about whether the failed compile wrote one.
        fs::remove(bank);
        spit(project() / "Receive_NMEA_2000_Frames.xml", "<R><row PGN=\"x\"");
        Compile_Only(nullptr, state, dialogs);
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(!fs::exists(bank));
    }

    // The string in each row picks the branch that damages the project. "attribute" has no branch
    // of its own and falls to the last else.
    void update_stops_on_an_error_data()
    {
        QTest::addColumn<QString>("case_name");
        QTest::newRow("bank.bin is a folder") << "folder";
        QTest::newRow("bin is a file") << "file";
        QTest::newRow("receive list malformed") << "malformed";
        QTest::newRow("transmit row without PGN") << "attribute";
        QTest::newRow("no project open") << "no project";
    }

    void update_stops_on_an_error()
    {
        QFETCH(QString, case_name);
        QString expected_words;
        if (case_name == "folder") {
            // A folder under the image's own name keeps it from being opened as a file.
            fs::create_directory(project() / "bin" / "bank.bin");
            expected_words = "bank.bin";
        } else if (case_name == "file") {
            fs::remove_all(project() / "bin");
            spit(project() / "bin", "not a folder");
            expected_words = "bank.bin";
        } else if (case_name == "malformed") {
            spit(project() / "Receive_NMEA_2000_Frames.xml", "<ReceiveNMEA2000><row>");
            expected_words = "Receive_NMEA_2000_Frames.xml";
        } else if (case_name == "no project") {
            state.Proj_Path.clear();
            state.Set_Files();
            expected_words = "no project";
        } else {
            // The row has other attributes but no PGN, so the XML parses and the error has to come
            // from reading the row.
            spit(project() / "Transmit_NMEA_2000_Frames.xml",
                 "<ReceiveNMEA2000><row Priority=\"1\" SourceAddress=\"1\"/></ReceiveNMEA2000>");
            expected_words = "\"PGN\"";
        }
        QVERIFY(!Update_Device_Compile(nullptr, state, dialogs));
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY2(dialogs.errors().front().contains(expected_words), qPrintable(dialogs.errors().front()));
        // Asks for a regular file, not mere existence, because the "folder" row leaves a directory
        // of that name behind.
        QVERIFY(!fs::is_regular_file(project() / "bin" / "bank.bin"));
        // With an empty project path, joining the names gives the relative path bin/bank.bin, so a
        // stray image would land in the working directory.
        QVERIFY(!fs::exists(fs::path("bin") / "bank.bin"));
    }

    void gsd_without_settings_shows_both_boxes()
    {
        spit(project() / "Receive_NMEA_2000_Frames.xml", kOneReceiveRow);
        Create_GSD(nullptr, state, dialogs);
        // The list comparison fixes the order too: the missing settings are reported first, then
        // the configuration as a whole.
        QCOMPARE(dialogs.texts(), (QStringList{kNoParGen, kNotCorrect}));
        QCOMPARE(dialogs.errors().size(), 2);
    }

    void gsd_with_empty_lists_shows_not_correct_and_no_dialog()
    {
        spit(project() / "ParGen.xml", kParGen);
        spit(project() / "Receive_NMEA_2000_Frames.xml", "<ReceiveNMEA2000/>");
        Create_GSD(nullptr, state, dialogs);
        QCOMPARE(dialogs.texts(), QStringList{kNotCorrect});
    }

    void gsd_malformed_file_shows_the_readers_words()
    {
        spit(project() / "ParGen.xml", "<Par_Gen>");
        Create_GSD(nullptr, state, dialogs);
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(dialogs.errors().front().contains("ParGen.xml"));
        // Counts dialogs of every kind, so neither a save dialog nor a second message may follow
        // the reader's error.
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
    }

    void gsd_dialog_cancelled_writes_nothing()
    {
        spit(project() / "ParGen.xml", kParGen);
        spit(project() / "Receive_NMEA_2000_Frames.xml", kOneReceiveRow);
        Create_GSD(nullptr, state, dialogs);
        QCOMPARE(dialogs.shown.size(), std::size_t(1));
        // No save answer was queued, which stands for a cancelled dialog. As the only entry is the
        // save dialog itself, cancelling brings no message.
        QCOMPARE(dialogs.shown.front().kind, RecordingDialogs::Shown::SaveFile);
        // The project's own name offered, in its folder.
        QCOMPARE(dialogs.last_save_folder, qpath(project() / (project().filename().string() + ".gsd")));
        QCOMPARE(dialogs.last_save_filter, QStringLiteral("Generic Station Description (*.gsd)"));
        for (const auto& entry : fs::directory_iterator(project()))
            QVERIFY2(entry.path().extension() != ".gsd", entry.path().c_str());
    }

    void gsd_is_written_under_the_name_rule_data()
    {
        // The extension is added unless the name already ends in it, whatever its case: "conv.txt"
        // gains a second one, while "Conv.GSD" stays as typed.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "conv" << "conv.gsd";
        QTest::newRow("upper-case extension") << "Conv.GSD" << "Conv.GSD";
        QTest::newRow("other extension") << "conv.txt" << "conv.txt.gsd";
    }

    void gsd_is_written_under_the_name_rule()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        spit(project() / "ParGen.xml", kParGen);
        spit(project() / "Receive_NMEA_2000_Frames.xml", kOneReceiveRow);
        dialogs.save_answers.push_back(qpath(project() / chosen.toStdString()));
        Create_GSD(nullptr, state, dialogs);
        QCOMPARE(dialogs.errors(), QStringList{});
        QVERIFY(dialogs.questions().isEmpty());
        // Confirmed with the path written.
        QCOMPARE(dialogs.shown.back().kind, RecordingDialogs::Shown::Information);
        QCOMPARE(dialogs.shown.back().text,
                 "The GSD file was written to \"" + qpath(project() / written.toStdString()) + "\".");
        const std::string text = slurp(project() / written.toStdString());
        // The line end is part of the search, so a longer value such as 80 would not pass.
        QVERIFY(text.find("Max_Input_Len=8\r\n") != std::string::npos);
    }

    void gsd_overwrite_question_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No keeps the file") << false;
        QTest::newRow("Yes replaces it") << true;
    }

    void gsd_overwrite_question()
    {
        QFETCH(bool, answer);
        spit(project() / "ParGen.xml", kParGen);
        spit(project() / "Receive_NMEA_2000_Frames.xml", kOneReceiveRow);
        spit(project() / "conv.gsd", "older");
        // Chosen without extension although the existing file is conv.gsd, so the question appears
        // only if the check uses the completed name.
        dialogs.save_answers.push_back(qpath(project() / "conv"));
        dialogs.answers.push_back(answer);
        Create_GSD(nullptr, state, dialogs);
        QCOMPARE(dialogs.questions(), QStringList{kOverwrite});
        QVERIFY(dialogs.errors().isEmpty());
        const std::string now = slurp(project() / "conv.gsd");
        if (answer)
            QVERIFY(now.starts_with(";\r\n;****"));
        else
            QCOMPARE(now, std::string("older"));
    }

    void gsd_write_error_is_shown()
    {
        spit(project() / "ParGen.xml", kParGen);
        spit(project() / "Receive_NMEA_2000_Frames.xml", kOneReceiveRow);
        fs::create_directory(project() / "taken.gsd");
        dialogs.save_answers.push_back(qpath(project() / "taken.gsd"));
        // The folder already exists under the chosen name, so a Yes is queued to let the action
        // get past the overwrite question to the write that fails.
        dialogs.answers.push_back(true);
        Create_GSD(nullptr, state, dialogs);
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY2(dialogs.errors().front().contains("taken.gsd"), qPrintable(dialogs.errors().front()));
        // Even after a Yes, the folder must not be removed or replaced by a file.
        QVERIFY(fs::is_directory(project() / "taken.gsd"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output is included here,
// after the full definition it needs.
QTEST_MAIN(TestGeneratorActions)
#include "tst_generator_actions.moc"
