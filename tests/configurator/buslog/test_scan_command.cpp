/*
 * Runs the configurator as a child process with its scan command on a recorded bus log and judges
 * it from outside, by exit code, printed text and the files it leaves. The ScanCommand fixture
 * provides a log in candump form and a project folder with settings but no receive list. The tests
 * go from a plain scan with exports, through refused calls, to --add-to, which turns frames found
 * in the log into rows of the project's receive list. There the list's file is compared as text
 * before and after a run that must not change it.
 */
#include <gtest/gtest.h>

#include "boat_log.h"
#include "configurator/editors/frame_list.h"
#include "configurator/generators/project_fixture.h"
#include "support/child_process.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ORCH_BIN_DIR) + "/Orchestor_NMEA2000_DOZODEZEZarar";

class ScanCommand : public ::testing::Test {
protected:
    // Skipping here also keeps the test body from running. Otherwise the project gets its settings
    // only, and a test that needs a receive list writes one itself.
    void SetUp() override
    {
        if (!fs::exists(kProgram)) GTEST_SKIP() << "the configurator is not built (windows off)";
        spit(log(), boat().text(LogFormat::CandumpLog));
        project.par_gen({});
    }
    // The arguments are taken by value, so putting the command name in front leaves the caller's
    // list as it was.
    ChildRun run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "scan");
        return run_headless(kProgram, args);
    }
    std::string log() const { return (scratch.path() / "boat.log").string(); }
    std::string out(const std::string& name) const { return (scratch.path() / name).string(); }
    std::string project_dir() const { return project.path().string(); }
    FrameList receive_list() const { return load_frame_list(project.files().receive, receive_schema()).list; }

    ProjectFolder project;
    TempDir scratch;
};

TEST_F(ScanCommand, PrintsTheTableAndWritesCsvAndJson)
{
    const ChildRun r = run({log(), "--csv", out("t.csv"), "--json", out("t.json")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("COG & SOG, Rapid Update"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("candump -l, 332 lines, 332 frames"), std::string::npos) << r.out;
    const std::string csv = slurp(out("t.csv"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 10); // header + 9 rows
    const auto json = nlohmann::json::parse(slurp(out("t.json")));
    ASSERT_EQ(json.size(), 9u);
    // Found by PGN, so the order of the entries does not matter.
    const auto cog = std::find_if(json.begin(), json.end(), [](const auto& o) { return o["pgn"] == 129026; });
    ASSERT_NE(cog, json.end());
    EXPECT_EQ((*cog)["canboat_hz"], 4.0);
    bool sog = false;
    for (const auto& f : (*cog)["last_message"]["fields"]) sog = sog || (f["name"] == "SOG" && f["value"] == "6.23 m/s");
    EXPECT_TRUE(sog) << cog->dump();
}

TEST_F(ScanCommand, WrongUseAndUnreadableLogsEndWithOneLine)
{
    spit(out("empty.log"), "");
    spit(out("letter.txt"), "Dear captain,\n");
    // The exit code tells the kinds of failure apart: 3 for a log that cannot be used, 2 for wrong
    // arguments, 1 for a valid request whose PGN the log lacks. The loop below replaces {P} with
    // the project folder.
    const struct {
        std::vector<std::string> args;
        int exit_code;
        const char* words;
    } cases[] = {
        {{out("missing.log")}, 3, "missing.log: No such file or directory"},
        {{out("empty.log")}, 3, "the file is empty"},
        {{out("letter.txt")}, 3, "not a bus log of a known format"},
        {{log(), "--format", "pcap"}, 2, "unknown format \"pcap\""},
        {{log(), "--pgn", "129026"}, 2, "--pgn and --source go with --add-to"},
        {{log(), "--add-to", out("nowhere")}, 2, "is not a folder"},
        {{log(), "--add-to", "{P}"}, 2, "--add-to needs --pgn LIST"},
        {{log(), "--add-to", "{P}", "--pgn", "129026,x"}, 2, "--pgn takes PGNs"},
        {{log(), "--add-to", "{P}", "--pgn", "129026", "--source", "256"}, 2, "--source takes 0 to 255"},
        {{log(), "--add-to", "{P}", "--pgn", "127251"}, 1, "not in the log: PGN 127251"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& a : args)
            if (a == "{P}") a = project_dir();
        const ChildRun r = run(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.words << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    }
    // SetUp makes no receive list, so a file here would mean that a refused call had written to
    // the project.
    EXPECT_FALSE(fs::exists(project.files().receive));
}

TEST_F(ScanCommand, AddToAppendsRowsOnceAndRunsCheck)
{
    // 127250 from source 5 is in the list beforehand and must be left out. 0x1F805 is 129029 in
    // hexadecimal, so the run adds one row for 129026 and three for 129029, one per source: 1 + 4
    // = 5 rows.
    project.receive({rx_row("127250", "5")});
    ChildRun r = run({log(), "--add-to", project_dir(), "--pgn", "129026,0x1F805,127250"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Already in the receive list: PGN 127250 from source 5"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Added 4 rows"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("All checks passed"), std::string::npos) << r.out;
    const FrameList list = receive_list();
    ASSERT_EQ(list.used_rows(), 5);
    using C = ReceiveCol;
    const std::vector<std::vector<std::string>> want{
        {"129026", "3", "", "", "", "", "COG & SOG, Rapid Update"},
        {"129029", "3", "", "Y", "0", "43", "GNSS Position Data"},
        {"129029", "7", "", "Y", "0", "43", "GNSS Position Data"},
        {"129029", "9", "", "Y", "0", "43", "GNSS Position Data"},
    };
    for (int i = 0; i < 4; ++i) {
        // Row 1 is the one written beforehand, so want[0] belongs to row 2 and want[3] to row 5.
        const int row = i + 2;
        const int cols[] = {C::PGN, C::SourceAddress, C::TransportProtocol, C::FastPacket, C::StartByte, C::NumBytes, C::Mnemonic};
        for (int k = 0; k < 7; ++k) EXPECT_EQ(list.cell(row, cols[k]), want[i][k]) << "row " << row << " column " << cols[k];
    }
    // Once more: nothing is added twice.
    const std::string before = slurp(project.files().receive);
    r = run({log(), "--add-to", project_dir(), "--pgn", "129029", "--source", "7"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(slurp(project.files().receive), before);
}

TEST_F(ScanCommand, RowsTheReceiveWindowWouldRefuseAreNotWritten)
{
    // Four fast-packet rows of 43 bytes and three more pass 244 bytes: the list stays as it was.
    std::vector<std::string> rows;
    // Sources 100 to 103 are not those in the log (3, 7 and 9), so no new row counts as a
    // duplicate. These rows take 4 * 43 = 172 bytes. One more would still fit with 215, but all
    // three make 301, and then not even the first is written.
    for (int s = 0; s < 4; ++s) rows.push_back(rx_row("129029", std::to_string(100 + s), "N", "Y", "0", "43"));
    project.receive(rows);
    const std::string before = slurp(project.files().receive);
    const ChildRun r = run({log(), "--add-to", project_dir(), "--pgn", "129029"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("244"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(project.files().receive), before);
}

} // namespace
