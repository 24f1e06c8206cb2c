// Hostile projects through `check`, `bank`, `gsd` and `report`, as a user
// would run them: the three outputs pass check's gate, so all four agree
// (all pass, or all refuse and no file is written); `bank --force` writes
// whatever the image can hold. The observed exit statuses form
// docs/development.md's table of hostile project files, which this test keeps
// true: on a difference it fails and writes the table it saw to
// hostile_projects.md in its working folder.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "support/child_process.h"
#include "project_fixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ORCH_BIN_DIR) + "/Orchestor_NMEA2000_DOZODEZEZarar";

// One row of the table. A single `check` status serves four commands because they must agree;
// `bank --force` has its own, since it passes over findings that do not stop an image from being
// built.
struct HostileProject {
    const char* what; // the table's first column (Markdown)
    std::function<void(const ProjectFolder&)> make;
    int check;        // exit status of check, and so of bank, gsd and report
    int bank_forced;  // exit status of bank --force
};

// Writes the settings alone, so that a case can also use it for a project with both lists empty.
void valid_settings(const ProjectFolder& p) { p.par_gen({{"PROFIBUS_SLAVE_MODULE", "1"}}); }
// The base for most cases: they start from this and change one thing, so that a refusal can be put
// down to that change.
void valid(const ProjectFolder& p)
{
    valid_settings(p);
    p.receive({rx_row("127250", "1")});
    p.transmit({tx_row("3", "127488", "12")});
}
// A valid project whose receive list is `rows`.
std::function<void(const ProjectFolder&)> receive(std::vector<std::string> rows)
{
    // `rows` is captured by value because the function is kept in the static case list and runs
    // long after the parameter is gone. The valid project is written first, then its receive list
    // is replaced.
    return [rows](const ProjectFolder& p) {
        valid(p);
        p.receive(rows);
    };
}
std::function<void(const ProjectFolder&)> transmit(std::vector<std::string> rows)
{
    return [rows](const ProjectFolder& p) {
        valid(p);
        p.transmit(rows);
    };
}
std::function<void(const ProjectFolder&)> setting(std::string name, std::string value)
{
    // par_gen gets the module setting again beside the tested one, so the settings differ from the
    // valid project's by one entry. Passing the tested one alone would drop the module setting.
    return [name, value](const ProjectFolder& p) {
        valid(p);
        p.par_gen({{"PROFIBUS_SLAVE_MODULE", "1"}, {name, value}});
    };
}
std::function<void(const ProjectFolder&)> raw(std::string file, std::string bytes)
{
    // `bytes` is a std::string with its own length, so content with zero bytes, such as the binary
    // noise, is held whole.
    return [file, bytes](const ProjectFolder& p) {
        valid(p);
        p.raw(file, bytes);
    };
}
// For cases where the path must become something other than a regular file with content, such as a
// link, a folder or a FIFO.
std::function<void(const ProjectFolder&)> replaced(std::string file, std::function<void(const fs::path&)> by)
{
    return [file, by](const ProjectFolder& p) {
        valid(p);
        // The valid file has to go first: a link, folder or FIFO cannot be created at a path that
        // is already taken.
        fs::remove(p.path() / file);
        by(p.path() / file);
    };
}

// A fixed start value gives the same bytes in each run, so the documented status cannot change by
// chance.
std::string binary_noise()
{
    std::string bytes(4096, '\0');
    unsigned v = 40918;
    // Unsigned arithmetic wraps by definition, so the sequence is well defined. The shift takes
    // higher bits, because the lowest bits of such a generator repeat after very few steps.
    for (char& c : bytes) c = static_cast<char>((v = v * 1103515245u + 12345u) >> 16);
    return bytes;
}

// Being a multiple of 2^32 and of 2^64, it would turn into a harmless looking 0 in a reader that
// wrapped instead of refusing.
const std::string kBeyond64Bits = "340282366920938463463374607431768211456"; // 2^128
const char* const kReceive = "Receive_NMEA_2000_Frames.xml";
const char* const kTransmit = "Transmit_NMEA_2000_Frames.xml";

// Built once and returned by reference, because table_of pairs the results with these cases by
// index. Order and wording are part of the documented table, so adding, moving or rewording a case
// needs the same edit there.
const std::vector<HostileProject>& hostile_projects()
{
    // Three patterns of status recur. 1 and 0: check objects, but the image can hold the values,
    // as with a timeout of 100001. 1 and 1: the image cannot hold them; 4294968 * 1000 =
    // 4294968000 exceeds 4294967295, the largest 32-bit number. 3 and 3: a file cannot be read or
    // parsed, so --force has nothing to build from. Advice alone leaves both at 0: \"-$FFFFFFF6\"
    // is 2^32 - 10 negated, which wraps to 10.
    static const std::vector<HostileProject> cases = {
        {"a valid project", valid, 0, 0},
        {"an empty folder", [](const ProjectFolder&) {}, 1, 0},
        {"settings only, both lists empty", valid_settings, 1, 0},
        {"no `ParGen.xml`", [](const ProjectFolder& p) { p.receive({rx_row("1", "1")}); }, 1, 0},
        {"`<row/>` in the receive list", receive({"", rx_row("1", "1")}), 1, 1},
        {"`<row/>` in the transmit list", transmit({""}), 1, 1},
        {"a receive row without `PGN`", receive({"SourceAddress=\"1\" TransportProtocol=\"N\" CancelData=\"N\""}), 1,
         1},
        // The compiler takes the first 30 rows; the GSD generator counts every
        // row (its input length here is 248 bytes): refused, since the GSD would
        // describe bytes the device never sends.
        {"31 receive rows", receive(std::vector<std::string>(31, rx_row("1", "1"))), 1, 0},
        {"31 transmit rows", transmit(std::vector<std::string>(31, tx_row("3", "1", "1"))), 1, 0},
        {"`NMEA2000_TIMEOUT` 100001 s (the editor's limit is 100000)", setting("NMEA2000_TIMEOUT", "100001"), 1, 0},
        {"`NMEA2000_TIMEOUT` 4294968 s (× 1000 beyond 32 bits)", setting("NMEA2000_TIMEOUT", "4294968"), 1, 1},
        {"`NMEA2000_TIMEOUT` 2147483647 s", setting("NMEA2000_TIMEOUT", "2147483647"), 1, 1},
        {"`NMEA2000_TIMEOUT` beyond 64 bits", setting("NMEA2000_TIMEOUT", kBeyond64Bits), 1, 1},
        {"`NMEA2000_TIMEOUT` -1", setting("NMEA2000_TIMEOUT", "-1"), 1, 1},
        {"`NMEA2000_TIMEOUT` not a number", setting("NMEA2000_TIMEOUT", "soon"), 1, 0},
        {"`NMEA2000_ID_DEV` $FFFFFFFF (-1 as a pattern)", setting("NMEA2000_ID_DEV", "$FFFFFFFF"), 1, 1},
        {"`PROFIBUS_SLAVE_ID_DEV` 126", setting("PROFIBUS_SLAVE_ID_DEV", "126"), 1, 0},
        {"receive `PGN` beyond 64 bits", receive({rx_row(kBeyond64Bits, "1")}), 1, 1},
        {"receive `PGN` 0x1000000 (beyond its 24 bits)", receive({rx_row("0x1000000", "1")}), 1, 1},
        {"receive `PGN` 0x20000 (the editor's limit is 0x1FFFF)", receive({rx_row("0x20000", "1")}), 1, 0},
        {"`SourceAddress` -1", receive({rx_row("1", "-1")}), 1, 1},
        {"`SourceAddress` 256", receive({rx_row("1", "256")}), 1, 1},
        {"`NumBytes` 4294967296, transport protocol", receive({rx_row("1", "1", "Y", "N", "0", "4294967296")}), 1, 1},
        {"`NumBytes` 1786, fast packet", receive({rx_row("1", "1", "N", "Y", "0", "1786")}), 1, 0},
        {"`NumBytes` not a number, fast packet", receive({rx_row("1", "1", "N", "Y", "0", "many")}), 1, 0},
        {"`OnReq_Time` -100", receive({rx_row("1", "1", "N", "N", "", "", "N", "Y", "-100")}), 1, 1},
        {"`Priority` 8 (the editor's limit is 7)", transmit({tx_row("8", "1", "1")}), 1, 0},
        {"`Priority` $FF (beyond the identifier)", transmit({tx_row("$FF", "0x1FFFF", "255")}), 1, 1},
        {"transmit `PGN` 0x40000 (beyond its 18 bits)", transmit({tx_row("3", "0x40000", "1")}), 1, 1},
        {"`OnTimer_Time` -1000", transmit({tx_row("3", "1", "1", "N", "N", "Y", "-1000")}), 1, 1},
        {"receive `129029 FP 0 250` (250 PROFIBUS input bytes)", receive({rx_row("129029", "1", "N", "Y", "0", "250")}),
         1, 0},
        {"transmit `PGN` \"abc\" (the image would hold PGN 0)", transmit({tx_row("3", "abc", "1")}), 1, 0},
        {"a blank `Priority`, then a row with `Priority` 63 (the image holds both)",
         transmit({tx_row("", "1", "1"), tx_row("63", "1", "1")}), 1, 0},
        {"a blank receive `PGN` (the image holds frame 0x00000001)", receive({rx_row("", "1")}), 1, 0},
        {"`TransportProtocol` \"y\", `StartByte` 1700, `NumBytes` 200 (the image ends at byte 1900)",
         receive({rx_row("1", "1", "y", "N", "1700", "200")}), 1, 0},
        {"`CancelData` \"y\" (unticked in the editor, ticked in the image)",
         receive({rx_row("1", "1", "N", "N", "", "", "y")}), 1, 0},
        {"`NMEA2000_TIMEOUT` \"-$FFFFFFF6\" (reads as 10: advice)", setting("NMEA2000_TIMEOUT", "-$FFFFFFF6"), 0, 0},
        {"receive `PGN` \"-$FFFFFFFF\" (reads as 1: advice)", receive({rx_row("-$FFFFFFFF", "1")}), 0, 0},
        {"`NMEA2000_BAUDRATE` 9 (250 kbit/s: advice)", setting("NMEA2000_BAUDRATE", "9"), 0, 0},
        {"`NMEA2000_BAUDRATE` -1 (250 kbit/s: advice)", setting("NMEA2000_BAUDRATE", "-1"), 0, 0},
        {"`NMEA2000_BAUDRATE` 250K (250 kbit/s: advice)", setting("NMEA2000_BAUDRATE", "250K"), 0, 0},
        {"the receive list not well-formed", raw(kReceive, "<ReceiveNMEA2000><row"), 3, 3},
        {"the receive list empty (0 bytes)", raw(kReceive, ""), 3, 3},
        {"`ParGen.xml` only a comment", raw("ParGen.xml", "<!-- nothing -->"), 3, 3},
        {"`ParGen.xml` binary noise", raw("ParGen.xml", binary_noise()), 3, 3},
        {"`ParGen.xml` a symlink loop", replaced("ParGen.xml", [](const fs::path& f) { fs::create_symlink(f, f); }), 3,
         3},
        {"`ParGen.xml` a dangling symlink",
         replaced("ParGen.xml", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone.xml", f); }), 3, 3},
        {"`ParGen.xml` a folder", replaced("ParGen.xml", [](const fs::path& f) { fs::create_directory(f); }), 3, 3},
        {"`ParGen.xml` a FIFO", replaced("ParGen.xml", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }), 3, 3},
        {"the transmit list 65 MiB (over the 64 MiB limit)",
         replaced(kTransmit,
                  [](const fs::path& f) {
                      spit(f, "<T>");
                      // 65 * 2^20 bytes, one MiB over the limit. Growing the file by resizing
                      // fills it with zeros without building 65 MiB in memory.
                      fs::resize_file(f, 65u << 20);
                  }),
         3, 3},
        {"text and CDATA between rows",
         raw(kReceive, "<R>text<row " + rx_row("1", "1") + "/><![CDATA[x]]>more</R>"), 0, 0},
        {"file names in other case",
         [](const ProjectFolder& p) {
             valid(p);
             // Renamed rather than written anew, so the content stays valid and only the lookup of
             // the name is tested.
             fs::rename(p.path() / "ParGen.xml", p.path() / "PARGEN.XML");
         },
         0, 0},
    };
    return cases;
}

std::string status_cell(int status) { return std::to_string(status); }

using Seen = std::array<int, 5>; // check, bank, gsd, report, bank --force

// Must match the documentation character for character, header and alignment row included. A
// project with five zeros gives \"| a valid project | 0 | 0 | 0 | 0 | 0 |\". `seen` needs one
// entry per case in the order of hostile_projects().
std::string table_of(const std::vector<Seen>& seen)
{
    std::string table = "| Project | `check` | `bank` | `gsd` | `report` | `bank --force` |\n|---|---:|---:|---:|---:|---:|\n";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        table += std::string("| ") + hostile_projects()[i].what;
        for (int status : seen[i]) table += " | " + status_cell(status);
        table += " |\n";
    }
    return table;
}

// The table under docs/development.md's "### Hostile project files" heading.
std::string table_in_readme()
{
    // If the document cannot be opened, the loop never runs and the empty result differs from the
    // observed table, so the test fails instead of passing unnoticed.
    std::ifstream in(std::string(ORCH_SOURCE_DIR) + "/docs/development.md");
    std::string line, table;
    bool inside = false;
    while (std::getline(in, line)) {
        // Each third-level heading switches collecting on or off, so the tables of other such
        // sections are left out. getline drops the line end, which is put back to match table_of.
        if (line.starts_with("### ")) inside = line == "### Hostile project files";
        else if (inside && line.starts_with("|")) table += line + "\n";
    }
    return table;
}

// Every case gets a fresh project and a separate scratch folder, so no output can come from an
// earlier case. All checks in the loop are EXPECTs: a wrong status must not end the run, or the
// table would lack the remaining rows.
TEST(HostileProjects, CheckBankGsdAndReportAgree)
{
    if (!fs::exists(kProgram)) GTEST_SKIP() << "the configurator is not built (windows off)";
    std::vector<Seen> seen;
    for (const HostileProject& c : hostile_projects()) {
        SCOPED_TRACE(c.what);
        ProjectFolder project;
        TempDir scratch;
        c.make(project);
        const std::string dir = project.path().string();
        const fs::path image = scratch / "bank.bin", gsd = scratch / "out.gsd", html = scratch / "report.html";
        // A path of its own, so that the image from the plain `bank` run cannot be taken for the
        // forced one.
        const fs::path forced = scratch / "forced.bin";
        const ChildRun check = run_headless(kProgram, {"check", dir});
        const ChildRun bank = run_headless(kProgram, {"bank", dir, image.string()});
        const ChildRun made = run_headless(kProgram, {"gsd", dir, gsd.string()});
        const ChildRun report = run_headless(kProgram, {"report", dir, html.string()});
        const ChildRun force = run_headless(kProgram, {"bank", "--force", dir, forced.string()});
        // The order of the five statuses is the order of the table's columns. They are stored
        // before any check, so the table shows what was seen even when an expectation fails.
        seen.push_back({check.exit_code, bank.exit_code, made.exit_code, report.exit_code, force.exit_code});

        EXPECT_EQ(check.exit_code, c.check) << check.err;
        // Compared with the observed status of check, not the expected one, so that agreement is
        // still tested when the case list is out of date.
        for (const ChildRun* r : {&bank, &made, &report}) EXPECT_EQ(r->exit_code, check.exit_code) << r->err;
        EXPECT_EQ(force.exit_code, c.bank_forced) << force.err;
        // A file may exist exactly when its command returned 0; this catches both a partial output
        // after a refusal and a success that wrote nothing.
        EXPECT_EQ(fs::exists(image), bank.exit_code == 0);
        EXPECT_EQ(fs::exists(gsd), made.exit_code == 0);
        EXPECT_EQ(fs::exists(html), report.exit_code == 0);
        EXPECT_EQ(fs::exists(forced), force.exit_code == 0);
        // The outputs refuse with check's own lines, and --force says them too.
        if (check.exit_code == 1) {
            const std::string first = check.err.substr(0, check.err.find('\n'));
            // The 7 is the length of \"check: \". What follows is the bare finding, which the
            // other commands must repeat behind their own prefixes.
            const std::string said = first.substr(first.find("check: ") + 7);
            for (const ChildRun* r : {&bank, &made, &report}) EXPECT_NE(r->err.find(said), std::string::npos) << r->err;
            if (force.exit_code == 0) EXPECT_NE(force.err.find("--force: " + said), std::string::npos) << force.err;
        }
        // Covers status 3 as well, for which the wording is not compared but silence is still a
        // failure.
        for (const ChildRun* r : {&check, &bank, &made, &report, &force})
            if (r->exit_code != 0) EXPECT_FALSE(r->err.empty());
    }

    // A status is recorded twice, in the case list and in the document. A deliberate change of
    // behaviour therefore needs both edited; the file written below holds the new table ready to
    // copy.
    const std::string table = table_of(seen);
    if (table != table_in_readme()) {
        std::ofstream("hostile_projects.md") << table;
        ADD_FAILURE() << "docs/development.md's table of hostile project files differs from what the runs gave; the runs' "
                         "table (also in hostile_projects.md):\n"
                      << table;
    }
}

} // namespace
