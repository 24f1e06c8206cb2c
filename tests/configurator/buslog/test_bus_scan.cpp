/*
 * Runs whole log files through the scan and checks the table, the reported lines, the text, CSV
 * and JSON output, and the receive rows proposed from it. Most tests write a log to a temporary
 * folder, pass it to scan_files(), which reads the files and then finishes the scan, and look up
 * single rows with find_row(). The parameterised suite compares each format with the tally that
 * BusLogWriter kept while generating the log. The last tests turn scanned rows into proposals and
 * append rows to a receive list.
 */
#include <gtest/gtest.h>

#include "boat_log.h"
#include "scan_fixture.h"
#include "support/temp_dir.h"

#include "configurator/buslog/bus_scan.h"
#include "configurator/buslog/pgn_decode.h"
#include "configurator/buslog/receive_from_log.h"
#include "configurator/buslog/scan_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace fs = std::filesystem;

namespace {

using F = LogFormat;

// A line for each format that carries more data than it may. Three of them have nine bytes, one
// over a CAN frame's eight. A canboat line may hold a whole message longer than that, so its line
// declares a length of 1 and then gives two bytes.
const char* too_many_bytes(LogFormat f)
{
    switch (f) {
    case F::CandumpLog: return "(1436509060.000000) can0 09F8017F#112233445566778899";
    case F::CandumpScreen: return "  can0  09F8017F   [9]  11 22 33 44 55 66 77 88 99";
    case F::CanboatPlain: return "2011-11-24-22:42:10.000,2,129026,3,255,1,11,22";
    case F::YachtRaw: return "19:07:10.000 R 09F8017F 11 22 33 44 55 66 77 88 99";
    }
    return "";
}

// The generated log with a comment at line 1, a bad frame at line 5 and control bytes on the last line.
std::string with_bad_lines(const std::string& log, LogFormat f)
{
    std::string out = "# recorded at the dock\n";
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k) at = log.find('\n', at) + 1;
    return out + log.substr(0, at) + too_many_bytes(f) + "\n" + log.substr(at) + "\x01\x02\x03\n";
}

// Keeps the scan and the outcome of reading together, as the report functions need both.
struct Scanned {
    BusScan scan;
    ScanResult result;
};

// Without a format the reader has to detect it from the file. All files feed the same scan, so
// they end up in one table.
std::unique_ptr<Scanned> scan_files(const PgnDatabase& db, const std::vector<fs::path>& files,
                                    std::optional<LogFormat> format = std::nullopt)
{
    // The braces build the BusScan in place, with no copy or move, and on the heap it keeps its
    // address when the pointer is handed on.
    auto s = std::unique_ptr<Scanned>(new Scanned{BusScan(db), {}});
    s->result = scan_log_files(files, format, s->scan);
    // Called once after the last file, not after each one, and before a test looks at rows or
    // totals.
    s->scan.finish();
    return s;
}

// Gives null when the pair has no row. The pointer leads into the scan's own rows, so the Scanned
// object must outlive it.
const ScanRow* find_row(const BusScan& scan, std::uint32_t pgn, std::uint8_t source)
{
    for (const ScanRow& r : scan.rows())
        if (r.pgn == pgn && r.source == source) return &r;
    return nullptr;
}

// The order must match the values given to INSTANTIATE_TEST_SUITE_P, and the index is not checked:
// a further format needs its name here too.
std::string format_case_name(std::size_t index)
{
    const char* names[] = {"candump_log", "candump_screen", "canboat", "yd_raw"};
    return names[index];
}

class ScanEveryFormat : public ::testing::TestWithParam<LogFormat> {
protected:
    // The fixture is built afresh for each format, and its database outlives the scans made inside
    // the test.
    PgnDatabase db = scan_database();
    TempDir dir;
};

TEST_P(ScanEveryFormat, TableMatchesWhatTheGeneratorWrote)
{
    const LogFormat format = GetParam();
    const BusLogWriter w = boat();
    const fs::path file = dir / "boat.log";
    const std::string log = with_bad_lines(w.text(format), format);
    spit(file, log);
    const auto s = scan_files(db, {file});
    ASSERT_TRUE(s->result.ok) << s->result.error;
    ASSERT_EQ(s->result.files.size(), 1u);
    EXPECT_EQ(s->result.files[0].format, format);
    // Lines include the comment and the two bad ones, while the frame count below takes in just
    // what the generator wrote.
    EXPECT_EQ(s->result.files[0].lines, static_cast<std::uint64_t>(std::count(log.begin(), log.end(), '\n')));
    EXPECT_EQ(s->result.files[0].frames, w.frame_count());

    // Equal sizes plus a match for every expected key rule out extra rows as well as absent ones.
    ASSERT_EQ(s->scan.rows().size(), w.expected().size());
    for (const auto& [key, e] : w.expected()) {
        const ScanRow* r = find_row(s->scan, key.first, key.second);
        ASSERT_NE(r, nullptr) << key.first << "/" << int(key.second);
        SCOPED_TRACE(std::to_string(key.first) + " from " + std::to_string(key.second));
        EXPECT_EQ(r->count, e.count);
        EXPECT_EQ(r->incomplete, e.incomplete);
        // The tally keeps the length of the last message and the row the greatest one, so this
        // holds only while all complete messages of a pair have the same length.
        EXPECT_EQ(r->max_length, e.length);
        ASSERT_FALSE(r->last_messages.empty());
        EXPECT_EQ(r->last_messages.back().bytes, e.last_bytes);
        // The screen format carries no times here, so the checks on first, last and rate do not
        // apply.
        if (format == F::CandumpScreen) {
            EXPECT_FALSE(r->rate_hz());
            continue;
        }
        EXPECT_NEAR(r->first, BusLogWriter::log_time(format, e.first), 1e-3);
        EXPECT_NEAR(r->last, BusLogWriter::log_time(format, e.last), 1e-3);
        if (e.count >= 2) {
            ASSERT_TRUE(r->rate_hz());
            // The rate counts the gaps between messages, not the messages: 40 messages 0.25 s
            // apart span 9.75 s, and 39 / 9.75 = 4 Hz.
            EXPECT_NEAR(*r->rate_hz(), (e.count - 1) / (e.last - e.first), 1e-3);
        }
    }
    EXPECT_EQ(s->scan.totals().incomplete, 1u);

    // The bad lines, named by line.
    const auto& reports = s->scan.line_reports();
    const std::uint64_t last_line = s->result.files[0].lines;
    // A comment line is reported like any other line that is no frame, which makes three reports,
    // in file order.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].line, 1u);
    EXPECT_EQ(reports[1].line, 5u);
    EXPECT_EQ(reports[1].fault, LineFault::TooManyBytes);
    EXPECT_EQ(reports[2].line, last_line);
    EXPECT_EQ(reports[2].fault, LineFault::Binary);
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanEveryFormat,
                         ::testing::Values(F::CandumpLog, F::CandumpScreen, F::CanboatPlain, F::YachtRaw),
                         [](const auto& info) { return format_case_name(info.index); });

// Fixture for the tests tied to one format or to hand-written logs; write() returns the path so
// that it can go straight into scan_files().
class Scan : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& text) const
    {
        spit(dir / name, text);
        return dir / name;
    }
    PgnDatabase db = scan_database();
    TempDir dir;
};

TEST_F(Scan, LastMessageIsDecodedWithResolutionUnitAndLookup)
{
    const auto s = scan_files(db, {write("boat.log", boat().text(F::CandumpLog))});
    const ScanRow* r = find_row(s->scan, 129026, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "COG & SOG, Rapid Update");
    EXPECT_EQ(r->interval_ms, 250u);
    const auto fields = decode_message(*pgn_definition(129026, r->last_messages.back().bytes, db), r->last_messages.back().bytes, db);
    // Reserved fields are left out, so SOG, fifth in the definition, has index 3 here. The raw
    // values 12345 and 623 times their resolutions give 1.2345 rad and 6.23 m/s.
    EXPECT_EQ(fields, (std::vector<DecodedField>{{"SID", "39"}, {"COG Reference", "True"}, {"COG", "1.2345 rad"}, {"SOG", "6.23 m/s"}}));
    EXPECT_NE(last_message_text(*r, db).find("SOG: 6.23 m/s"), std::string::npos);
    // All ones in a field of two bits or more: no data.
    std::vector<std::uint8_t> none = cog_sog(1);
    // SOG starts at bit 32 and is 16 bits wide, so bytes 4 and 5 are the whole field.
    none[4] = none[5] = 0xFF;
    EXPECT_EQ(decode_message(*pgn_definition(129026, none, db), none, db)[3], (DecodedField{"SOG", "no data"}));
}

TEST_F(Scan, AddressClaimsGiveEachRowItsNameAndShowAMovedAddress)
{
    const auto s = scan_files(db, {write("boat.log", boat().text(F::YachtRaw))});
    EXPECT_EQ(find_row(s->scan, 129026, 3)->device_name, kNameA);
    EXPECT_EQ(find_row(s->scan, 129029, 7)->device_name, kNameB);
    // The same device name was claimed from 7 and from 8, and the row lists both addresses. Source
    // 9 has no claim and so no name.
    EXPECT_EQ(find_row(s->scan, 129029, 7)->name_addresses, (std::vector<std::uint8_t>{7, 8}));
    EXPECT_FALSE(find_row(s->scan, 129029, 9)->device_name);
    EXPECT_EQ(device_name_text(kNameA), "0xC0320C0021A00005");
}

TEST_F(Scan, TrafficThatIsNotNmea2000IsCountedNotDecoded)
{
    std::string log;
    // Three hex digits make an 11-bit identifier. Below, 0x20000080 has SocketCAN's error flag,
    // bit 29, and 0x02F8017F has bit 25, the extended data page.
    for (int i = 0; i < 5; ++i) log += "(1." + std::to_string(i) + ") can0 123#1122334455667788\n";
    log += "(2.0) can0 20000080#0000000000000000\n"; // an error frame
    log += "(2.1) can0 02F8017F#1122334455667788\n"; // extended data page
    const auto s = scan_files(db, {write("other.log", log)});
    // The lines are well-formed frames, so reading succeeds; they are counted by kind and make no
    // rows.
    ASSERT_TRUE(s->result.ok) << s->result.error;
    EXPECT_TRUE(s->scan.rows().empty());
    EXPECT_EQ(s->scan.totals().standard_frames, 5u);
    EXPECT_EQ(s->scan.totals().error_frames, 1u);
    EXPECT_EQ(s->scan.totals().data_page_frames, 1u);
    const std::string text = scan_table_text(s->scan, s->result);
    EXPECT_NE(text.find("5 frames with 11-bit identifiers: not NMEA 2000"), std::string::npos) << text;
    EXPECT_NE(text.find("another bit rate"), std::string::npos) << text;
    EXPECT_NE(text.find("no NMEA 2000 traffic"), std::string::npos) << text;
}

TEST_F(Scan, FilesThatAreNoLogsAreClearErrors)
{
    std::string binary;
    // As 131 is odd, each run of 256 steps passes through every byte value once, control bytes and
    // line ends included.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131) & 0xFF);
    const struct {
        const char* name;
        fs::path file;
        const char* words;
    } cases[] = {
        {"empty", write("empty.log", ""), "the file is empty"},
        {"binary", write("binary.log", binary), "not a bus log of a known format"},
        {"letter", write("letter.txt", "Dear captain,\nthe bus is fine.\n"), "not a bus log of a known format"},
        {"missing", dir / "missing.log", "No such file or directory"},
        {"folder", dir.path(), "Is a directory"},
    };
    for (const auto& c : cases) {
        const auto s = scan_files(db, {c.file});
        EXPECT_FALSE(s->result.ok) << c.name;
        // An error must name the file as well as the reason, since several files can be scanned at
        // once.
        EXPECT_NE(s->result.error.find(c.file.string()), std::string::npos) << c.name << ": " << s->result.error;
        EXPECT_NE(s->result.error.find(c.words), std::string::npos) << c.name << ": " << s->result.error;
    }
}

TEST_F(Scan, AForcedFormatReadsWhatItCanAndNamesTheRest)
{
    std::string log;
    // Four copies give more bad lines than the report list may hold, so the cap is reached.
    for (int k = 0; k < 4; ++k) log += boat().text(F::CandumpLog);
    const auto s = scan_files(db, {write("boat.log", log)}, F::YachtRaw);
    // A forced format skips detection, so a file without one readable line is still no error;
    // every line is counted as bad instead.
    ASSERT_TRUE(s->result.ok);
    EXPECT_TRUE(s->scan.rows().empty());
    EXPECT_EQ(s->scan.totals().bad_lines, static_cast<std::uint64_t>(std::count(log.begin(), log.end(), '\n')));
    EXPECT_EQ(s->scan.line_reports().size(), kMaxLineReports); // the rest are counted only
}

TEST_F(Scan, AnOverlongLineIsNamedAndTheLinesAfterItKeepTheirNumbers)
{
    const std::string frame = "(1.0) can0 09F8017F#50C3B81347B4A1F6\n";
    const std::string log = frame + std::string(3 * 1024 * 1024, 'x') + "\n" + frame + "(2.0) can0 09F8017F#11223344556677889900\n";
    const auto s = scan_files(db, {write("long.log", log)});
    ASSERT_TRUE(s->result.ok) << s->result.error;
    ASSERT_EQ(s->scan.line_reports().size(), 2u);
    EXPECT_EQ(s->scan.line_reports()[0].line, 2u);
    EXPECT_EQ(s->scan.line_reports()[0].fault, LineFault::TooLong);
    EXPECT_EQ(s->scan.line_reports()[1].line, 4u);
    EXPECT_EQ(s->scan.line_reports()[1].fault, LineFault::TooManyBytes);
    EXPECT_EQ(s->scan.rows().at(0).count, 2u);
}

TEST_F(Scan, SeveralFilesMakeOneTableAndAFileWithoutLineEndIsRead)
{
    const BusLogWriter w = boat();
    const std::string log = w.text(F::CandumpLog);
    // Moves the cut from the middle of the text to just after the next line end, so no line is
    // split between the files.
    const std::size_t half = log.find('\n', log.size() / 2) + 1;
    std::string second = log.substr(half);
    second.pop_back(); // no line end at the end of the file
    const auto s = scan_files(db, {write("a.log", log.substr(0, half)), write("b.log", second)});
    ASSERT_TRUE(s->result.ok);
    EXPECT_EQ(s->result.files.size(), 2u);
    EXPECT_EQ(find_row(s->scan, 129026, 3)->count, 40u);
    EXPECT_EQ(s->scan.totals().bad_lines, 0u);
}

TEST_F(Scan, UnknownPgnsTravelAsTheirRangeSays)
{
    // 130900 has no entry of its own and takes the type of fallback entry 130816; 127999 matches
    // neither an entry nor a fallback.
    EXPECT_EQ(pgn_transport(130900, db), PgnType::Fast);  // the proprietary fast-packet range's fallback
    EXPECT_EQ(pgn_transport(129026, db), PgnType::Single);
    EXPECT_EQ(pgn_transport(127999, db), PgnType::Other);
}

TEST_F(Scan, CsvAndJsonHoldOneRowPerPgnAndSource)
{
    const auto s = scan_files(db, {write("boat.log", boat().text(F::CandumpLog))});
    const std::string csv = scan_csv(s->scan);
    // One line for the header and one for each row. The description holds a comma, which is why it
    // must be quoted.
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), s->scan.rows().size() + 1);
    EXPECT_NE(csv.find("129026,\"COG & SOG, Rapid Update\",3,0xC0320C0021A00005,3,single frame,8,40,4.00,4.00,"),
              std::string::npos)
        << csv;
    const auto json = nlohmann::json::parse(scan_json(s->scan, db));
    ASSERT_EQ(json.size(), s->scan.rows().size());
    for (const auto& row : json) {
        if (row["pgn"] != 129026) continue;
        EXPECT_EQ(row["source"], 3);
        EXPECT_EQ(row["count"], 40);
        EXPECT_NEAR(row["rate_hz"].get<double>(), 4.0, 1e-9);
        EXPECT_EQ(row["last_message"]["fields"][3]["value"], "6.23 m/s");
    }
}

// ---- receive rows from the log --------------------------------------------

TEST_F(Scan, ProposedRowsTickFastPacketAndTakeTheWholeMessage)
{
    const auto s = scan_files(db, {write("boat.log", boat().text(F::CandumpLog))});
    const struct {
        std::uint32_t pgn;
        std::uint8_t source;
        ProposedReceiveRow want;
    } cases[] = {
        {129026, 3, {129026, 3, false, false, 0, 0, "COG & SOG, Rapid Update"}},
        {129029, 7, {129029, 7, false, true, 0, 43, "GNSS Position Data"}},
        {129038, 11, {129038, 11, false, true, 0, 28, "AIS Class A Position Report"}},
    };
    // A single-frame row asks for no byte count, shown as 0. The database gives no length for
    // 129029, so its 43 must come from the log.
    for (const auto& c : cases) EXPECT_EQ(propose_receive_row(*find_row(s->scan, c.pgn, c.source), db), c.want) << c.pgn;
}

TEST_F(Scan, RowsAreAppendedAfterTheListAndNeverTwice)
{
    FrameList list(receive_schema());
    list.set_cell(1, ReceiveCol::PGN, "0x1F802"); // 129026 as typed in hex
    list.set_cell(1, ReceiveCol::SourceAddress, "3");
    list.set_cell(2, ReceiveCol::PGN, "127250");
    list.set_cell(2, ReceiveCol::SourceAddress, "6");
    // The first row is already listed, though typed in hex. The second differs from list row 2 by
    // its source alone and so is new. The last two are the same, and just one of them is appended.
    const std::vector<ProposedReceiveRow> rows{{129026, 3, false, false, 0, 0, "COG"},
                                               {127250, 5, false, false, 0, 0, "Heading"},
                                               {129029, 3, false, true, 0, 43, "GNSS"},
                                               {129029, 3, false, true, 0, 43, "GNSS"}};
    const ReceiveAppend a = append_receive_rows(list, rows);
    ASSERT_FALSE(a.error);
    EXPECT_EQ(a.appended, 2);
    // Names just the row that was in the list before; the repeat within the input is skipped
    // without being reported.
    ASSERT_EQ(a.already.size(), 1u);
    EXPECT_EQ(a.already[0].pgn, 129026u);
    EXPECT_EQ(list.used_rows(), 4);
    EXPECT_EQ(list.cell(3, ReceiveCol::PGN), "127250");
    EXPECT_EQ(list.cell(3, ReceiveCol::FastPacket), "");
    EXPECT_EQ(list.cell(3, ReceiveCol::NumBytes), "");
    EXPECT_EQ(list.cell(4, ReceiveCol::FastPacket), "Y");
    EXPECT_EQ(list.cell(4, ReceiveCol::StartByte), "0");
    EXPECT_EQ(list.cell(4, ReceiveCol::NumBytes), "43");
    EXPECT_EQ(list.cell(4, ReceiveCol::Mnemonic), "GNSS");

    // Rows that do not fit leave the list as it was.
    std::vector<ProposedReceiveRow> many;
    // 27 different sources, so none is skipped as a duplicate. With four rows in use 26 more fit,
    // 30 in all, and one row too many must refuse the whole batch.
    for (std::uint8_t src = 0; src < 27; ++src) many.push_back({130000, src});
    FrameList before = list;
    EXPECT_TRUE(append_receive_rows(list, many).error);
    EXPECT_EQ(list, before);
    many.pop_back();
    EXPECT_EQ(append_receive_rows(list, many).appended, 26);

    // A list with rows below a blank PGN is not appended to.
    FrameList gap(receive_schema());
    gap.set_cell(2, ReceiveCol::PGN, "127250");
    EXPECT_TRUE(append_receive_rows(gap, rows).error);
}

} // namespace
