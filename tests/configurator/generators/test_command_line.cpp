/*
 * Runs the built configurator as a child process and checks its exit status, its two output
 * streams and the files it leaves. The fixture keeps the project folder apart from a scratch
 * folder for outputs, so a test can tell where a file was written. A table of RunCase entries
 * covers the statuses and messages: each case prepares the project, has its placeholders replaced
 * by real paths and is then run. The separate tests below look at file contents, naming rules and
 * text that the table cannot express.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/child_process.h"
#include "project_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ORCH_BIN_DIR) + "/Orchestor_NMEA2000_DOZODEZEZarar";

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also keeps the test body from running, so a build without the
        // program reports skipped tests instead of failures.
        if (!fs::exists(kProgram)) GTEST_SKIP() << "the configurator is not built (windows off)";
    }
    ChildRun run(std::vector<std::string> args) const { return run_headless(kProgram, args); }
    std::string project_dir() const { return project.path().string(); }
    // Only forms the path. Nothing is created, so a test can check afterwards whether the program
    // wrote there.
    std::string out(const std::string& name) const { return (scratch.path() / name).string(); }

    ProjectFolder project;
    TempDir scratch;
};

// What a run should end in: exit status, and a text its one stderr line must hold.
struct RunCase {
    const char* name;
    // Null leaves the project folder as ProjectFolder makes it, which the cases use as the empty
    // project.
    std::function<void(const ProjectFolder&)> prepare;
    std::vector<std::string> args; // "{P}" the project folder, "{O}" a fresh output path, "{X}" a file
    int exit_code;
    const char* stderr_words;      // empty: stderr stays empty
};

class CommandLineRun : public CommandLine, public ::testing::WithParamInterface<RunCase> {};

TEST_P(CommandLineRun, ExitsWithItsStatusAndClearLines)
{
    const RunCase& c = GetParam();
    if (c.prepare) c.prepare(project);
    std::vector<std::string> args;
    // A regular file cannot act as a parent folder, so an output path such as "{X}/bank.bin" fails
    // however the permissions are set.
    spit(scratch.path() / "blocker", "a file where a folder would have to be");
    for (std::string a : c.args) {
        if (a == "{P}") a = project_dir();
        // The placeholder is three characters long and whatever follows it is kept: "{O}/bank.bin"
        // becomes result/bank.bin in the scratch folder, where result does not exist. "{P}" is
        // replaced only when it is the whole argument.
        if (a.starts_with("{O}")) a = out("result") + a.substr(3);
        if (a.starts_with("{X}")) a = out("blocker") + a.substr(3);
        args.push_back(a);
    }
    const ChildRun r = run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (std::string_view(c.stderr_words).empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        // One line per thing said, each naming the program; a usage error is one line.
        EXPECT_GE(line_count(r.err), 1u) << r.err;
        // Status 1 and 3 may come with several lines, as check can report more than one file; only
        // status 2 is held to exactly one.
        if (c.exit_code == 2) EXPECT_EQ(line_count(r.err), 1u) << r.err;
        // The program's name is 32 characters long, so only the start of each line is compared.
        for (std::size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1)
            EXPECT_EQ(r.err.compare(at, 32, "Orchestor_NMEA2000_DOZODEZEZarar"), 0) << r.err;
        EXPECT_NE(r.err.find(c.stderr_words), std::string::npos) << r.err;
    }
    if (c.exit_code != 0) {
        // Three names are tried because gsd and report add their extension to an output name that
        // lacks it.
        EXPECT_FALSE(fs::exists(out("result"))) << "nothing is written on an error";
        EXPECT_FALSE(fs::exists(out("result.gsd")));
        EXPECT_FALSE(fs::exists(out("result.html")));
    }
}

// The text ends inside a tag, so it is not well-formed XML, which the table expects to end in
// status 3.
void malformed_receive(const ProjectFolder& p) { p.raw("Receive_NMEA_2000_Frames.xml", "<ReceiveNMEA2000><row"); }
void settings_only(const ProjectFolder& p) { p.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}}); }
// Settings and a single receive row are enough to pass check; CheckPasses and BankPassesTheGate
// rely on this project giving status 0 and an empty stderr.
void one_receive_row(const ProjectFolder& p)
{
    settings_only(p);
    p.receive({rx_row("1", "1")});
}

// The statuses follow one pattern: 0 for success, 1 when the project's content is refused, 2 for
// wrong arguments and 3 when a file or folder cannot be read, written or made. A new case needs a
// unique name of letters and digits, since GoogleTest builds the test name from it.
INSTANTIATE_TEST_SUITE_P(
    Runs, CommandLineRun,
    ::testing::Values(
        // check refuses an empty project (gsd has nothing to describe): so does bank, unless forced.
        RunCase{"BankEmptyProject", nullptr, {"bank", "{P}", "{O}"}, 1, "gsd: Error! Set Communication parameters not present"},
        RunCase{"BankEmptyProjectForced", nullptr, {"bank", "--force", "{P}"}, 0,
                "--force: gsd: Error! Set Communication parameters not present"},
        RunCase{"BankPassesTheGate", one_receive_row, {"bank", "{P}"}, 0, ""},
        RunCase{"BankMalformed", malformed_receive, {"bank", "{P}", "{O}"}, 3, "Receive_NMEA_2000_Frames.xml"},
        RunCase{"BankRowWithoutPGN",
                [](const ProjectFolder& p) { p.transmit({"Priority=\"1\" SourceAddress=\"1\""}); },
                {"bank", "{P}", "{O}"}, 1, "\"PGN\" is missing"},
        RunCase{"BankOutputCannotBeWritten", one_receive_row, {"bank", "{P}", "{X}/bank.bin"}, 3, "bank.bin"},
        RunCase{"BankIntoAMissingFolder", one_receive_row, {"bank", "{P}", "{O}/bank.bin"}, 3,
                "result\" does not exist"},
        RunCase{"GsdIntoAMissingFolder", one_receive_row, {"gsd", "{P}", "{O}/x"}, 3, "result\" does not exist"},
        RunCase{"ReportIntoAMissingFolder", one_receive_row, {"report", "{P}", "{O}/x"}, 3, "result\" does not exist"},
        RunCase{"ReportRefusedLikeCheck", nullptr, {"report", "{P}", "{O}"}, 1,
                "the project does not pass check: nothing written (--force writes it all the same)"},
        RunCase{"NewWhereNoFolderCanBeMade", nullptr, {"new", "{X}/workspace", "Harbour"}, 3,
                "cannot make the folder \""},
        RunCase{"UnknownSubCommandIsOneLine", nullptr, {"bnak", "{P}"}, 2, "unknown sub-command \"bnak\". See --help."},
        RunCase{"WrongArgumentsIsOneLine", nullptr, {"gsd", "{P}"}, 2, "expects PROJECT_DIR OUT [--force]. See --help."},
        RunCase{"Version", nullptr, {"--version"}, 0, ""},
        RunCase{"BankNoProject", nullptr, {"bank"}, 2, "PROJECT_DIR"},
        RunCase{"BankTooManyArguments", nullptr, {"bank", "{P}", "{O}", "extra"}, 2, "PROJECT_DIR"},
        RunCase{"BankProjectNotAFolder", nullptr, {"bank", "/nonexistent/project", "{O}"}, 2, "is not a folder"},
        RunCase{"GsdWithoutSettings", [](const ProjectFolder& p) { p.receive({rx_row("1", "1")}); },
                {"gsd", "{P}", "{O}"}, 1, "Error! Set Communication parameters not present"},
        RunCase{"GsdEmptyLists", settings_only, {"gsd", "{P}", "{O}"}, 1,
                "Error! The Configuration opened is not correct"},
        RunCase{"GsdMalformed",
                [](const ProjectFolder& p) {
                    // The settings are written so that the malformed list is the only thing wrong;
                    // without them gsd has another reason to refuse, with status 1, as in
                    // GsdWithoutSettings.
                    settings_only(p);
                    malformed_receive(p);
                },
                {"gsd", "{P}", "{O}"}, 3, "Receive_NMEA_2000_Frames.xml"},
        RunCase{"GsdUnusableByteCount",
                [](const ProjectFolder& p) {
                    // Settings are present again, which leaves the byte count "many" as the reason
                    // for the refusal.
                    settings_only(p);
                    p.receive({rx_row("1", "1", "Y", "N", "0", "many")});
                },
                {"gsd", "{P}", "{O}"}, 1, "\"many\" is not a whole number"},
        RunCase{"GsdOutputCannotBeWritten", one_receive_row, {"gsd", "{P}", "{X}/x"}, 3, "x.gsd"},
        RunCase{"GsdWithoutOutput", one_receive_row, {"gsd", "{P}"}, 2, "PROJECT_DIR OUT"},
        RunCase{"CheckPasses", one_receive_row, {"check", "{P}"}, 0, ""},
        // The editors accept an empty project, but gsd cannot make a file of it.
        RunCase{"CheckEmptyProject", nullptr, {"check", "{P}"}, 1,
                "check: gsd: Error! Set Communication parameters not present"},
        RunCase{"CheckSettingsRefused",
                [](const ProjectFolder& p) {
                    // 126 is the first value above the permitted 1 to 125.
                    p.par_gen({{"PROFIBUS_SLAVE_ID_DEV", "126"}});
                    p.receive({rx_row("1", "1")});
                },
                {"check", "{P}"}, 1, "ParGen.xml: Error PROFIBUS Slave!! ID Device must be between 1 and 125"},
        RunCase{"CheckReceiveRefused",
                [](const ProjectFolder& p) {
                    // Two good rows come first, so the message also shows that rows are counted
                    // from 1. The third PGN, 0x20000, is one above the limit of 0x1FFFF.
                    settings_only(p);
                    p.receive({rx_row("1", "1"), rx_row("1", "1"), rx_row("0x20000", "1")});
                },
                {"check", "{P}"}, 1, "Error in row 3!! PGN must be between 0x00000 and 0x1FFFF"},
        RunCase{"CheckWhatOnlyBankRefuses",
                [](const ProjectFolder& p) {
                    // The first row has no attributes at all. The expected line carries "bank:",
                    // which shows that check also tries the compile step and does not stop at its
                    // own rules for each file.
                    settings_only(p);
                    p.receive({"", rx_row("1", "1")});
                },
                {"check", "{P}"}, 1, "check: bank: Row 1 of Receive_NMEA_2000_Frames.xml: the attribute \"PGN\" is missing"},
        RunCase{"CheckMalformed", malformed_receive, {"check", "{P}"}, 3, "Receive_NMEA_2000_Frames.xml"},
        RunCase{"CheckNoProject", nullptr, {"check"}, 2, "PROJECT_DIR"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, BankWritesTheImageIntoTheProject)
{
    // With the folder gone, finding bank.bin afterwards shows that the command makes bin itself.
    fs::remove_all(project.path() / "bin");
    // An empty project compiles to the default image; check refuses it (gsd has nothing to describe).
    const ChildRun r = run({"bank", "--force", project_dir()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string bytes = slurp(project.path() / "bin" / "bank.bin");
    ASSERT_EQ(bytes.size(), 4096u);
    // The checksum is the last four bytes of the 4096-byte image, hence offset 4092.
    EXPECT_EQ(load_le32(bytes, 4092), 1722u);
    EXPECT_NE(r.out.find("bank.bin"), std::string::npos);
}

TEST_F(CommandLine, BankWritesToTheGivenFile)
{
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
    project.receive({rx_row("0x1F805", "3")});
    const ChildRun r = run({"bank", project_dir(), out("image.bin")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The receive identifier is 0x1F805 << 8 | 3, or 0x01F80503, stored lowest byte first as 03 05
    // F8 01.
    EXPECT_EQ(slurp(out("image.bin")).substr(0, 4), std::string("\x03\x05\xF8\x01", 4));
    // A named output replaces the default place; the image must not be written to both.
    EXPECT_FALSE(fs::exists(project.path() / "bin" / "bank.bin"));
}

TEST_F(CommandLine, GsdFollowsTheNameRuleAndReplacesAnEarlierFile)
{
    // Eight receive rows of 8 bytes and one of 36 make 100 input bytes, and the two transmit rows
    // make 16 output bytes, the two numbers in the golden file's name.
    std::vector<std::string> rows(8, rx_row("1", "1"));
    rows.push_back(rx_row("2", "2", "N", "Y", "0", "36"));
    settings_only(project);
    project.receive(rows);
    project.transmit({tx_row("1", "1", "1"), tx_row("1", "1", "1")});
    // An older file already has the name that "conv" will get, so the comparison below also proves
    // that it is overwritten in full.
    spit(out("conv.gsd"), "older");

    const ChildRun r = run({"gsd", project_dir(), out("conv")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string golden = slurp(fs::path(ORCH_SOURCE_DIR) / "tests/configurator/generators/golden/blocks_100_16.gsd");
    EXPECT_EQ(slurp(out("conv.gsd")), golden);

    // ".GSD" in capitals already counts as the extension, so no second one is added.
    const ChildRun upper = run({"gsd", project_dir(), out("Other.GSD")});
    ASSERT_EQ(upper.exit_code, 0) << upper.err;
    EXPECT_TRUE(fs::exists(out("Other.GSD")));
    EXPECT_FALSE(fs::exists(out("Other.GSD.gsd")));
}

TEST_F(CommandLine, CheckPrintsEveryFailingFile)
{
    // Both values are one step over their limit, 100001 against 100000 and priority 8 against 7.
    // They sit in different files, so two lines on stderr show that check goes on after the first
    // failing file.
    project.par_gen({{"NMEA2000_TIMEOUT", "100001"}});
    project.transmit({tx_row("8", "1", "1")});
    const ChildRun r = run({"check", project_dir()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(line_count(r.err), 2u) << r.err;
    EXPECT_NE(r.err.find("ParGen.xml: Error NMEA 2000!! TimeOut must be between 0 and 100000s"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Transmit_NMEA_2000_Frames.xml: "), std::string::npos) << r.err;
}

TEST_F(CommandLine, HelpDocumentsEverySubCommandAndStatus)
{
    // Help that was asked for goes to stdout with status 0, unlike usage errors, which go to
    // stderr with status 2.
    const ChildRun r = run({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    for (const char* words : {"bank PROJECT_DIR [OUT]", "gsd PROJECT_DIR OUT", "check PROJECT_DIR", "--workspace",
                              "Exit status", "  3  "})
        EXPECT_NE(r.out.find(words), std::string::npos) << words;
}

TEST_F(CommandLine, UnknownWordsExitTwoWithOneLineInsteadOfOpeningTheWindows)
{
    // Covers an unknown sub-command, an unknown option in first place and an unknown option after
    // valid arguments. The first entry spells out its type so that the ones in bare braces can
    // take it.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"bnak", project_dir()}, {"--frobnicate"}, {"bank", project_dir(), "--bogus"}}) {
        const ChildRun r = run(words);
        EXPECT_EQ(r.exit_code, 2) << words[0] << ": " << r.err;
        EXPECT_EQ(line_count(r.err), 1u) << r.err;
        EXPECT_TRUE(r.err.ends_with("See --help.\n")) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CommandLine, VersionNamesTheProgram)
{
    const ChildRun r = run({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    // The whole output is compared, so any extra line or a changed version number fails here.
    EXPECT_EQ(r.out, "Orchestor_NMEA2000_DOZODEZEZarar 1.000\n");
}

// A report name without ".html" gets it, as gsd appends ".gsd"; the CSV follows it.
TEST_F(CommandLine, ReportNameGetsItsExtension)
{
    project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
    project.receive({rx_row("127250", "1")});
    ASSERT_EQ(run({"report", project_dir(), out("plain")}).exit_code, 0);
    // The report command writes two files from one output name, and the bare name itself must not
    // appear.
    EXPECT_TRUE(fs::exists(out("plain.html")));
    EXPECT_TRUE(fs::exists(out("plain.csv")));
    EXPECT_FALSE(fs::exists(out("plain")));
    ASSERT_EQ(run({"report", project_dir(), out("Kept.HTML")}).exit_code, 0);
    EXPECT_TRUE(fs::exists(out("Kept.HTML")));
}

} // namespace

TEST_F(CommandLine, NewCreatesAProjectWithTheWindowsNameChecks)
{
    // The workspace folder does not exist yet, so `new` has to create it along with PROJECTS and
    // MASTER.
    const std::string workspace = out("workspace");
    const ChildRun made = run({"new", workspace, "Harbour"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_TRUE(fs::is_directory(fs::path(workspace) / "PROJECTS" / "Harbour" / "bin"));
    EXPECT_TRUE(fs::is_directory(fs::path(workspace) / "MASTER"));
    EXPECT_NE(made.out.find("Harbour"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(workspace) / "Orchestor.xml")) << "the settings stay untouched";

    const struct {
        const char* name;
        const char* words;
    } refused[] = {{"HARBOUR", "because directory already exists"},
                   {"../outside", "Error! Name project is not valid"},
                   {"", "Error! Name Project is not valid"}};
    // "HARBOUR" differs from the project just made only in case and must still be refused. These
    // names end in status 2, like a wrong argument, and not in status 1.
    for (const auto& r : refused) {
        const ChildRun run_refused = run({"new", workspace, r.name});
        EXPECT_EQ(run_refused.exit_code, 2) << r.name;
        EXPECT_NE(run_refused.err.find(r.words), std::string::npos) << run_refused.err;
    }
    // PROJECTS/../outside would resolve to this path, so its absence shows that the name was
    // refused before a folder was made.
    EXPECT_FALSE(fs::exists(fs::path(workspace) / "outside"));
    EXPECT_EQ(run({"new", workspace}).exit_code, 2);
}
