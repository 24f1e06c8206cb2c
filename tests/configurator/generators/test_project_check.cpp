// check's judgement as data: every error of every row of every file, with
// file, row and column; sizes with their numbers; advice apart.
#include "configurator/generators/project_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "configurator/pgn/pgn_fixture.h"
#include "project_fixture.h"

namespace {

// Picks the findings of one severity and keeps their order, so a test can look at errors without
// the advice mixed in.
std::vector<CheckFinding> of(const ProjectCheckReport& r, FindingSeverity severity)
{
    std::vector<CheckFinding> out;
    for (const CheckFinding& f : r.findings)
        if (f.severity == severity) out.push_back(f);
    return out;
}

// True when at least one line contains the words; the tests match parts of messages, so the rest
// of a line may change freely.
bool said(const std::vector<std::string>& lines, const std::string& words)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; });
}

// The check must not stop at the first problem: eight faults spread over three files have to come
// out of a single call, each with its own place.
TEST(ProjectCheck, EveryErrorOfEveryRowInOneRun)
{
    ProjectFolder p;
    // 100001 s would fit the image, whose limit is 4294967 s, but it is one past the range the
    // check enforces.
    p.par_gen({{"NMEA2000_TIMEOUT", "100001"}, {"PROFIBUS_SLAVE_ID_DEV", "0"}});
    // Row 3 has no expected error, which proves that the row number is the place in the file: the
    // next error must say row 4. 0x20000 is refused here although the image has room for 24 bits
    // of receive PGN.
    p.receive({rx_row("0x20000", "1"), rx_row("1", "256"), rx_row("2", "2"), rx_row("3", "3", "N", "N", "", "", "N", "Y", "1")});
    p.transmit({tx_row("8", "1", "1"), tx_row("1", "abc", "1"), tx_row("1", "1", "1", "N", "N", "Y", "0")});
    const ProjectCheckReport r = check_project(p.files());
    EXPECT_FALSE(r.passes());
    // Faulty values are not the same as an unreadable project: the files were read, so this flag
    // stays false while passes() is false too.
    EXPECT_FALSE(r.unreadable);
    const std::vector<CheckFinding> errors = of(r, FindingSeverity::Error);
    const struct {
        const char* file;
        // Rows count from 1; 0 marks a finding in ParGen.xml, which has no rows.
        int row;
        const char* column;
        const char* words;
    } expected[] = {
        {"ParGen.xml", 0, "NMEA2000_TIMEOUT",
         "ParGen.xml: Error NMEA 2000!! TimeOut must be between 0 and 100000s (NMEA2000_TIMEOUT \"100001\" reads as 100001)"},
        {"ParGen.xml", 0, "PROFIBUS_SLAVE_ID_DEV", "Error PROFIBUS Slave!! ID Device must be between 1 and 125"},
        {"Receive_NMEA_2000_Frames.xml", 1, "PGN",
         "Receive_NMEA_2000_Frames.xml: Error in row 1!! PGN must be between 0x00000 and 0x1FFFF (row 1, PGN \"0x20000\" "
         "reads as 131072)"},
        {"Receive_NMEA_2000_Frames.xml", 2, "SourceAddress", "Error in row 2!! Source Address must be between 0 and 255"},
        {"Receive_NMEA_2000_Frames.xml", 4, "OnReq_Time", "Error in row 4!! Time(ms) must be between 0 and 10000000"},
        {"Transmit_NMEA_2000_Frames.xml", 1, "Priority", "Error in row 1!! Priority must be between 0 and 7"},
        {"Transmit_NMEA_2000_Frames.xml", 2, "PGN",
         "Error in row 2!! PGN must be between 0x00000 and 0x1FFFF (row 2, PGN \"abc\" is no number)"},
        {"Transmit_NMEA_2000_Frames.xml", 3, "OnTimer_Time", "Error in row 3!! Time(ms) must be between 0 and 10000000ms"},
    };
    // Finds each expected error by its words and then compares the place. Neither the order nor
    // the total number of errors is tested, so further findings do not fail the test.
    for (const auto& e : expected) {
        const auto found = std::find_if(errors.begin(), errors.end(), [&](const CheckFinding& f) {
            return f.message.find(e.words) != std::string::npos;
        });
        // Has to be an ASSERT, since the lines below dereference the iterator.
        ASSERT_NE(found, errors.end()) << e.words;
        EXPECT_EQ(found->file, e.file) << e.words;
        EXPECT_EQ(found->row, e.row) << e.words;
        EXPECT_EQ(found->column, e.column) << e.words;
    }
    // The image compiler's own refusal (a source address its byte cannot hold) follows, by row.
    EXPECT_TRUE(said(r.failures(), "bank: Row 2 of Receive_NMEA_2000_Frames.xml: SourceAddress \"256\" reads as 256; "
                                   "a source address must be 0 to 255"));
}

// The single frame of row 1 takes 8 bytes and row 2 takes 242, together 250, which is 6 more than
// the 244 available. The error is put on row 2, where the running total crosses the limit.
TEST(ProjectCheck, SizesGiveTheirNumbers)
{
    ProjectFolder p;
    p.par_gen({});
    p.receive({rx_row("1", "1"), rx_row("129029", "1", "N", "Y", "0", "242")});
    const ProjectCheckReport r = check_project(p.files());
    EXPECT_TRUE(said(r.failures(), "Error in row 2!! The Configuration use more of 244 bytes (Receive list uses 250 "
                                   "PROFIBUS input bytes, 6 over 244)"));
}

// What the compiler and the GSD generator read beyond the editors' list, with their reading.
TEST(ProjectCheck, RowsTheEditorsDoNotShowAreJudged)
{
    // These are rows where the editor and the image disagree. A blank key ends the editor's list,
    // yet the image still holds that row and those after it; a lower-case "y" shows as unticked
    // but compiles as ticked, so its size is judged as well: 1700 + 200 = 1900, past 1785. Rows
    // beyond the 30th go the other way: the image leaves them out while the GSD file would
    // describe them.
    const struct {
        const char* name;
        std::vector<std::string> receive, transmit;
        const char* words;
        int row;
    } cases[] = {
        {"blank transmit key", {}, {tx_row("", "1", "1"), tx_row("63", "1", "1")},
         "row 1, Priority is blank: the editor's list ends before this row, but the image holds it (as Priority 0) "
         "and every row after it, 2 in all", 1},
        {"the row after it", {}, {tx_row("", "1", "1"), tx_row("63", "1", "1")}, "Error in row 2!! Priority must be", 2},
        {"blank receive key", {rx_row("", "1")}, {}, "row 1, PGN is blank", 1},
        {"lower-case tick", {rx_row("1", "1", "y", "N", "1700", "200")}, {},
         "row 1, Transport Protocol \"y\": the editor shows it unticked, but the image holds it ticked: the device "
         "takes 200 bytes from byte 1700 of a multi-packet message", 1},
        {"judged as ticked", {rx_row("1", "1", "y", "N", "1700", "200")}, {},
         "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785 (row 1, Num Bytes \"200\" reads as "
         "200; it ends at byte 1900)", 1},
        {"31 rows", std::vector<std::string>(31, rx_row("1", "1")), {},
         "rows 31\u201331 are past the list's 30 rows: the image holds rows 1\u201330, the GSD file would describe all 31", 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFolder p;
        p.par_gen({});
        // Cases about transmit rows bring no receive rows of their own, so they get one plain row
        // and the words looked for can only concern the transmit list.
        p.receive(c.receive.empty() ? std::vector<std::string>{rx_row("1", "1")} : c.receive);
        p.transmit(c.transmit);
        const ProjectCheckReport r = check_project(p.files());
        const auto errors = of(r, FindingSeverity::Error);
        const auto found = std::find_if(errors.begin(), errors.end(), [&](const CheckFinding& f) {
            return f.message.find(c.words) != std::string::npos;
        });
        ASSERT_NE(found, errors.end()) << testing::PrintToString(r.failures());
        EXPECT_EQ(found->row, c.row);
    }
}

// Each oddity here is worth telling the user but must leave passes() true. Advice is therefore
// read from its own list, apart from failures().
TEST(ProjectCheck, AdviceNeverRefuses)
{
    const PgnDatabaseLoad db = parse_pgn_database(kSmallCanboat, "test");
    // Without the database the PGN hints below could not be produced, so the test ends here if the
    // sample does not parse.
    ASSERT_TRUE(db.available);
    ProjectFolder p;
    // $FFFFFFF6 is the 32-bit pattern of -10, and the minus sign in front turns it into 10. That
    // lies within the allowed range, so the strange spelling is reported as advice and not as an
    // error.
    p.par_gen({{"NMEA2000_TIMEOUT", "-$FFFFFFF6"}, {"NMEA2000_BAUDRATE", "9"}});
    // Row 1 takes bytes 0 to 7 of its message, and Latitude begins at byte 7, so 1 of its 8 bytes
    // arrives. Row 2 has a PGN the sample database lacks. Row 3 gives a Start Byte without either
    // multi-packet tick, so the value has no effect.
    p.receive({rx_row("129029", "1", "N", "Y", "0", "8"), rx_row("123456", "1"), rx_row("127250", "1", "N", "N", "4", "")});
    // Two rows that differ in address and in the On Request tick: the first has no trigger at all
    // and gets the hint, the second must not.
    p.transmit({tx_row("3", "127250", "1"), tx_row("3", "127250", "2", "Y")});
    const ProjectCheckReport r = check_project(p.files(), db.database);
    EXPECT_TRUE(r.passes()) << testing::PrintToString(r.failures());
    const std::vector<std::string> advice = r.advice();
    for (const char* words : {
             "ParGen.xml: NMEA2000_TIMEOUT \"-$FFFFFFF6\" reads as 10",
             "ParGen.xml: NMEA2000_BAUDRATE \"9\" reads as 9, no place in the bit-rate list (0 to 8): the image holds "
             "250000 bit/s",
             "Receive_NMEA_2000_Frames.xml: row 1: PROFIBUS input byte 7 holds 1 of Latitude's 8 bytes",
             "Receive_NMEA_2000_Frames.xml: row 2: PGN 123456 is not in canboat's PGN database",
             "Receive_NMEA_2000_Frames.xml: row 3: Start Byte \"4\" is not in the image for a single frame",
             "Transmit_NMEA_2000_Frames.xml: row 1: none of On Request, Data Change and On Timer is ticked",
         })
        EXPECT_TRUE(said(advice, words)) << words << "\n" << testing::PrintToString(advice);
    // The counter-check: the hint must depend on the ticks and not appear for every transmit row.
    EXPECT_FALSE(said(advice, "Transmit_NMEA_2000_Frames.xml: row 2: none of")) << "row 2 has On Request";
}

} // namespace
