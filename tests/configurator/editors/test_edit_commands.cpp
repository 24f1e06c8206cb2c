// The configurator's set, rx, tx, export-lists and import-lists sub-commands,
// run as a user runs them, on the shipped example projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "common/atomic_file.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"
#include "configurator/generators/project_fixture.h"
#include "support/child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ORCH_BIN_DIR) + "/Orchestor_NMEA2000_DOZODEZEZarar";
const fs::path kExamples = fs::path(ORCH_SOURCE_DIR) / "packaging" / "examples";
// The names serve three uses: the folder under packaging/examples, the name of the project a test
// creates, and the stem of its output files.
const char* const kExampleNames[] = {"MotorYacht", "SailingBoat", "TransmitExample"};

// A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller still gets a string and carries on, so a comparison that follows may fail as
// well.
std::string slurp_file(const fs::path& file)
{
    std::string bytes;
    EXPECT_TRUE(read_file(file, bytes)) << file;
    return bytes;
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    // Keys are paths relative to `dir`, so two projects in different folders compare equal when
    // their files match. Folders themselves are not recorded, so an added empty folder would go
    // unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = slurp_file(entry.path());
    return files;
}

// The cells of each used row as ATTRIBUTE=VALUE, empty cells left out.
std::vector<std::vector<std::string>> row_assignments(const FrameList& list)
{
    // The texts have the form that `rx add` and `tx add` take as arguments. A cell holding N is
    // not empty and is therefore passed on as ATTRIBUTE=N; dropping it would change the bytes of a
    // file rebuilt from these rows.
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row <= list.used_rows(); ++row) {
        rows.emplace_back();
        for (int col = 1; col <= list.columns(); ++col)
            if (!list.cell(row, col).empty())
                rows.back().push_back(std::string(list.schema().attribute(col)) + "=" + list.cell(row, col));
    }
    return rows;
}

// Fixture that drives the built program as a child process and keeps everything it writes under
// `scratch`. Googletest constructs a new fixture object for each test, so tests share no projects.
class EditCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so a build without the program
        // reports skipped tests rather than failures.
        if (!fs::exists(kProgram)) GTEST_SKIP() << "the configurator is not built (windows off)";
    }

    ChildRun run(const std::vector<std::string>& args) const
    {
        ChildRun r = run_headless(kProgram, args);
        return r;
    }
    // For commands whose output does not matter: exit code 0 and nothing on stderr. `args` must
    // not be empty, because the failure message reads args[0]. The ASSERT leaves only this helper,
    // so the calling test goes on with its next step after a failure.
    void ok(const std::vector<std::string>& args) const
    {
        const ChildRun r = run(args);
        ASSERT_EQ(r.exit_code, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
    // A new, empty project made by `new`.
    fs::path new_project(const std::string& name) const
    {
        // All projects of one test share the workspace `ws`, so a test that needs several gives
        // each its own name.
        const ChildRun r = run({"new", (scratch / "ws").string(), name});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return scratch.path() / "ws" / "PROJECTS" / name;
    }
    fs::path copy_of_example(const std::string& name) const
    {
        // Commands that could write get this copy, so the shipped example stays as it is. Call it
        // once per name within a test: fs::copy without an overwrite option throws when a target
        // file already exists.
        const fs::path copy = scratch.path() / ("copy-" + name);
        fs::copy(kExamples / name, copy, fs::copy_options::recursive);
        return copy;
    }
    std::string image_of(const fs::path& project, const std::string& name) const
    {
        // `name` only picks the output file under `scratch`; the project's own folder is not used
        // for the image.
        const fs::path out = scratch.path() / (name + ".bin");
        const ChildRun r = run({"bank", project.string(), out.string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return slurp_file(out);
    }

    TempDir scratch;
};

// The order matters: the CSV test takes entries 1 and 2 as the two frame lists and leaves out
// entry 0, the settings.
const char* const kProjectFiles[] = {"ParGen.xml", "Receive_NMEA_2000_Frames.xml", "Transmit_NMEA_2000_Frames.xml"};

TEST_F(EditCommands, ExamplesBuiltFromNothingWithCommandsAreTheExampleFiles)
{
    for (const char* name : kExampleNames) {
        SCOPED_TRACE(name);
        const fs::path example = kExamples / name;
        const fs::path built = new_project(name);

        const ParGenLoad settings = load_par_gen(example / "ParGen.xml");
        ASSERT_EQ(settings.status, XmlLoadStatus::Loaded);
        std::vector<std::string> set{"set", built.string()};
        // Each element carries a pointer to its member in the settings, so one loop turns every
        // setting into NAME=VALUE. All of them go into a single `set` command.
        for (const SettingsElement& e : par_gen_elements()) set.push_back(std::string(e.name) + "=" + settings.settings.*(e.field));
        ok(set);
        for (const auto& [word, schema, file] :
             {std::tuple{"rx", &receive_schema(), "Receive_NMEA_2000_Frames.xml"},
              std::tuple{"tx", &transmit_schema(), "Transmit_NMEA_2000_Frames.xml"}}) {
            const FrameListLoad list = load_frame_list(example / file, *schema);
            ASSERT_EQ(list.status, XmlLoadStatus::Loaded);
            // One `add` per row, in list order, because each new row goes to the end of the list
            // and the files are compared byte for byte afterwards.
            for (const auto& cells : row_assignments(list.list)) {
                std::vector<std::string> add{word, "add", built.string()};
                add.insert(add.end(), cells.begin(), cells.end());
                ok(add);
            }
        }
        // A list never added to is still written empty by the windows; so is it here by `import-lists` below.
        if (!fs::exists(built / "Transmit_NMEA_2000_Frames.xml"))
            spit(built / "Transmit_NMEA_2000_Frames.xml", slurp_file(example / "Transmit_NMEA_2000_Frames.xml"));
        for (const char* file : kProjectFiles) EXPECT_EQ(slurp_file(built / file), slurp_file(example / file)) << file;
        // Besides the project files, the compiled images must agree. The "-built" suffix keeps the
        // two output files apart.
        EXPECT_EQ(image_of(built, std::string(name) + "-built"), image_of(example, name));
    }
}

TEST_F(EditCommands, CommandsAndHandWrittenFilesCompileToTheSameImage)
{
    // As a user writes the files: every check box written, N where not ticked.
    ProjectFolder by_hand;
    // These are all seven settings, while the `set` command further down gives only four. Baud
    // rate 5, peer-to-peer 0 and PROFIBUS baud rate 0 are left to the new project, so equal images
    // also pin down its starting values.
    by_hand.par_gen({{"NMEA2000_BAUDRATE", "5"}, {"NMEA2000_TIMEOUT", "10"}, {"NMEA2000_PEER_TO_PEER", "0"},
                     {"NMEA2000_ID_DEV", "35"}, {"PROFIBUS_SLAVE_ID_DEV", "12"}, {"PROFIBUS_SLAVE_BAUDRATE", "0"},
                     {"PROFIBUS_SLAVE_MODULE", "1"}});
    by_hand.receive({rx_row("127250", "1", "N", "N", "", "", "Y"), rx_row("0x1F805", "2", "N", "Y", "7", "16", "Y"),
                     rx_row("127488", "0", "N", "N", "", "", "Y", "Y", "500")});
    by_hand.transmit({tx_row("6", "127505", "35", "N", "Y", "Y", "2500")});

    // The same with commands that give only what differs from an untouched cell;
    // the transmit row's source address is the converter's own.
    const fs::path p = new_project("Yacht");
    // The device address has to be set before `tx add`: that command gives no SourceAddress, and
    // the listing below expects the row to show 35.
    ok({"set", p.string(), "NMEA2000_TIMEOUT=10", "NMEA2000_ID_DEV=35", "PROFIBUS_SLAVE_ID_DEV=12",
        "PROFIBUS_SLAVE_MODULE=1"});
    ok({"rx", "add", p.string(), "PGN=127250", "SourceAddress=1", "CancelData=Y"});
    ok({"rx", "add", p.string(), "PGN=0x1F805", "SourceAddress=2", "FastPacket=Y", "StartByte=7", "NumBytes=16",
        "CancelData=Y"});
    ok({"rx", "add", p.string(), "PGN=127488", "SourceAddress=0", "CancelData=Y", "OnRequest=Y", "OnReq_Time=500"});
    // Started with `run` instead of `ok` because its output is examined. Only the text before the
    // path is matched, as the scratch folder's location is not fixed.
    const ChildRun tx = run({"tx", "add", p.string(), "Priority=6", "PGN=127505", "DataChange=Y", "OnTimer=Y",
                             "OnTimer_Time=2500"});
    ASSERT_EQ(tx.exit_code, 0) << tx.err;
    EXPECT_NE(tx.out.find("Added row 1 to "), std::string::npos) << tx.out;
    EXPECT_NE(tx.out.find("check: All checks passed"), std::string::npos) << tx.out;

    // The hand-written rows hold N in unticked boxes where the commands leave the cell out, so
    // this also requires N and an untouched box to compile alike.
    EXPECT_EQ(image_of(p, "commands"), image_of(by_hand.path(), "by-hand"));

    const ChildRun listed = run({"tx", "list", p.string()});
    EXPECT_EQ(listed.exit_code, 0);
    EXPECT_EQ(listed.out, "1: Priority=6 PGN=127505 SourceAddress=35 DataChange=Y OnTimer=Y OnTimer_Time=2500\n");
    // Removing the middle of three rows must close the gap: PGN 127488 moves from row 3 to row 2,
    // and the next listing numbers it so.
    ok({"rx", "remove", p.string(), "2"});
    EXPECT_EQ(run({"rx", "list", p.string()}).out,
              "1: PGN=127250 SourceAddress=1 CancelData=Y\n"
              "2: PGN=127488 SourceAddress=0 CancelData=Y OnRequest=Y OnReq_Time=500\n");
}

TEST_F(EditCommands, ListsGoThroughCsvAndComeBackIdentical)
{
    for (const char* name : kExampleNames) {
        SCOPED_TRACE(name);
        const fs::path csv = scratch.path() / (std::string(name) + ".csv");
        ok({"export-lists", copy_of_example(name).string(), csv.string()});
        const fs::path empty = new_project(name);
        ok({"import-lists", empty.string(), csv.string()});
        // Only the two lists are compared with the example. The CSV has no columns for the
        // settings, so the new project keeps its own ParGen.xml.
        for (const char* file : {kProjectFiles[1], kProjectFiles[2]})
            EXPECT_EQ(slurp_file(empty / file), slurp_file(kExamples / name / file)) << file;

        // As a spreadsheet saves it: with a UTF-8 BOM.
        const fs::path with_bom = scratch.path() / (std::string(name) + "-bom.csv");
        spit(with_bom, "\xEF\xBB\xBF" + slurp_file(csv));
        const fs::path again = new_project(std::string(name) + "2");
        ok({"import-lists", again.string(), with_bom.string()});
        // Whole projects can be compared here, settings included, since both started from `new`
        // and differ only in the byte order mark of the imported file. Their different names do
        // not matter because snapshot keys are relative.
        EXPECT_EQ(snapshot(again), snapshot(empty));
    }
}

struct BadInput {
    // Becomes the test's name, so it must be unique and made of letters, digits and underscores
    // only.
    const char* what;
    std::vector<std::string> args; // "{P}" the project, "{C}" the CSV file
    std::string csv;               // written to {C}
    // In the cases below, 1 stands for refused values or contents, 2 for an unknown action or a
    // project that is not a folder, and 3 for a CSV file that cannot be read.
    int exit_code;
    const char* words;             // the one stderr line holds these
};

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base next to the one from EditCommands.
class EditCommandsBadInput : public EditCommands, public ::testing::WithParamInterface<BadInput> {};

TEST_P(EditCommandsBadInput, RefusedWithRowAndColumnAndNothingWritten)
{
    const BadInput& c = GetParam();
    const fs::path project = copy_of_example("TransmitExample");
    // The CSV lies beside the project, not in it, so it does not appear in the snapshots. It is
    // written for every case, empty where the command does not use it.
    const fs::path csv = scratch.path() / "lists.csv";
    spit(csv, c.csv);
    const auto before = snapshot(project);
    std::vector<std::string> args;
    // Placeholders are replaced only when they are the whole argument; "{P}" inside a longer text
    // would be passed on unchanged.
    for (const std::string& a : c.args) args.push_back(a == "{P}" ? project.string() : a == "{C}" ? csv.string() : a);

    const ChildRun r = run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Equal snapshots also rule out partial work. In set_unknown_name a valid setting comes before
    // the unknown one, and in import_bad_row a good row comes before the bad one; neither may
    // reach the files.
    EXPECT_EQ(snapshot(project), before);
}

// One header serves both lists: the List column tells them apart, and a row leaves the columns of
// the other list empty.
const std::string kHeader = "List,Priority,PGN,SourceAddress,TransportProtocol,FastPacket,StartByte,NumBytes,"
                            "CancelData,OnRequest,OnReq_Time,DataChange,OnTimer,OnTimer_Time,Mnemonic\r\n";
// A valid receive row with a value or an empty field for each of the 15 columns. With the header
// as row 1 it is row 2, so the bad row appended after it is reported as row 3.
const std::string kRow = "receive,,127250,1,N,N,,,Y,N,,,,,Heading\r\n";

// Row numbers in the expected texts depend on TransmitExample: it has one receive row and four
// transmit rows, so a refused `add` names row 2 or row 5. The UTF-16 case passes its length of 6
// explicitly because its text contains zero bytes, at which a plain literal would be cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCommandsBadInput,
    ::testing::Values(
        BadInput{"set_unknown_name", {"set", "{P}", "NMEA2000_ID_DEV=3", "SPEED=5"}, "", 1, "set: unknown setting \"SPEED\""},
        BadInput{"set_out_of_range", {"set", "{P}", "NMEA2000_ID_DEV=240"}, "", 1,
                 "NMEA2000_ID_DEV=240: Error NMEA 2000!! ID Device must be between 0 and 239"},
        BadInput{"rx_add_out_of_range", {"rx", "add", "{P}", "PGN=127250", "SourceAddress=256"}, "", 1,
                 "rx add: row 2, column SourceAddress: Source Address must be between 0 and 255"},
        BadInput{"rx_add_without_key", {"rx", "add", "{P}", "SourceAddress=1"}, "", 1, "PGN= is needed"},
        BadInput{"rx_add_unknown_attribute", {"rx", "add", "{P}", "PGN=1", "SourceAdress=1"}, "", 1,
                 "unknown attribute \"SourceAdress\""},
        BadInput{"tx_add_out_of_range", {"tx", "add", "{P}", "Priority=8", "PGN=127505"}, "", 1,
                 "tx add: row 5, column Priority: Priority must be between 0 and 7"},
        BadInput{"tx_remove_no_such_row", {"tx", "remove", "{P}", "5"}, "", 1, "row \"5\" is not in the list (rows 1 to 4)"},
        BadInput{"rx_unknown_action", {"rx", "delete", "{P}", "1"}, "", 2, "\"delete\" is none of add, remove, list"},
        BadInput{"rx_not_a_folder", {"rx", "list", "/nonexistent/project"}, "", 2, "is not a folder"},
        BadInput{"import_missing_column", {"import-lists", "{P}", "{C}"}, "List,Priority,PGN\r\n", 1,
                 "lists.csv: row 1: column SourceAddress is missing"},
        BadInput{"import_bad_row", {"import-lists", "{P}", "{C}"}, kHeader + kRow + "receive,,127250,300,N,N,,,Y,N,,,,,\r\n", 1,
                 "lists.csv: row 3, column SourceAddress: Source Address must be between 0 and 255"},
        BadInput{"import_wrong_separator", {"import-lists", "{P}", "{C}"}, "List;Priority;PGN;SourceAddress\r\n", 1,
                 "lists.csv: row 1: the columns are separated by ';'"},
        BadInput{"import_utf16_bom", {"import-lists", "{P}", "{C}"}, std::string("\xFF\xFEL\0i\0", 6), 1,
                 "lists.csv: row 1, column 1: the file is UTF-16 text"},
        BadInput{"import_missing_file", {"import-lists", "{P}", "/nonexistent/lists.csv"}, "", 3, "cannot read"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
