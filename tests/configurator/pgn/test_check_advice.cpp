/*
 * Runs the built configurator as a child process with its check command, then reads the exit code
 * and both output streams. SetUp fills a project whose two receive rows each earn one piece of
 * advice. A test runs either the program as built or a private copy that program_with places
 * beside a database of the test's choosing. Advice and database trouble are expected on standard
 * output, while the exit code follows the check itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/child_process.h"
#include "configurator/generators/project_fixture.h"
#include "configurator/pgn/pgn_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(ORCH_BIN_DIR) / "Orchestor_NMEA2000_DOZODEZEZarar";

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches would count too.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class CheckAdvice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once and the test body does not run, so nothing later has
        // to cope with an absent program.
        if (!fs::exists(kProgram)) GTEST_SKIP() << "the configurator is not built (windows off)";
        project.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
        project.receive({rx_row("129029", "3"), rx_row("127250", "1", "N", "Y", "0", "8")});
    }

    // A copy of the program in its own folder, with `database` as its PGN/canboat.json.
    fs::path program_with(const std::string& database) const
    {
        const fs::path folder = scratch / "program";
        fs::create_directories(folder / "PGN");
        // Overwriting is needed because the damaged-database test calls this three times in one
        // scratch folder.
        fs::copy_file(kProgram, folder / kProgram.filename(), fs::copy_options::overwrite_existing);
        spit(folder / "PGN" / "canboat.json", database);
        return folder / kProgram.filename();
    }

    ChildRun check(const fs::path& program) const
    {
        return run_headless(program.string(), {"check", project.path().string()});
    }

    ProjectFolder project;
    TempDir scratch;
};

#ifdef ORCH_PGN_DATABASE
TEST_F(CheckAdvice, FastPacketAdviceNamesThePgnAndKeepsTheStatus)
{
    const ChildRun r = check(kProgram);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("advice: Receive_NMEA_2000_Frames.xml: row 1: 129029 GNSS Position Data is a fast-packet "
                         "PGN, but neither Fast Packet nor Transport Protocol is ticked"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("advice: Receive_NMEA_2000_Frames.xml: row 2: 127250 Vessel Heading is a single-frame PGN"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("All checks passed"), std::string::npos);
}
#endif

TEST_F(CheckAdvice, AFailingCheckKeepsItsStatusWithAdvice)
{
    // These rows replace those of SetUp. 0x20000 is 131072, one past the largest 17-bit PGN, so
    // row 2 fails the check while row 1 still earns the single piece of advice counted below.
    project.receive({rx_row("129029", "3"), rx_row("0x20000", "1")});
    const ChildRun r = check(program_with(kSmallCanboat));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Error in row 2"), std::string::npos) << r.err;
    EXPECT_EQ(count_of(r.out, "advice: "), 1u) << r.out;
}

TEST_F(CheckAdvice, ANewerDatabaseInTheProgramsFolderIsUsed)
{
    std::string newer = kSmallCanboat;
    // 18 is the length of "GNSS Position Data"; a different name here needs a different count.
    newer.replace(newer.find("GNSS Position Data"), 18, "GNSS Position Data, newer");
    const ChildRun r = check(program_with(newer));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("row 1: 129029 GNSS Position Data, newer is a fast-packet PGN"), std::string::npos) << r.out;
}

TEST_F(CheckAdvice, ADamagedDatabaseIsSaidOnceAndNothingElseChanges)
{
    // Three kinds of damage: JSON cut off in the middle, valid JSON of the wrong shape, and
    // nesting deep enough to strain a recursive parser.
    const std::string damaged[] = {std::string(kSmallCanboat).substr(0, 500), "{\"PGNs\": 12}",
                                   std::string(100000, '[')};
    for (const std::string& text : damaged) {
        const ChildRun r = check(program_with(text));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(count_of(r.out, "PGN names are unavailable: "), 1u) << r.out;
        EXPECT_NE(r.out.find("canboat.json: "), std::string::npos) << r.out;
        EXPECT_EQ(count_of(r.out, "advice: "), 0u) << r.out;
        EXPECT_NE(r.out.find("All checks passed"), std::string::npos);
    }
}

} // namespace
