/*
 * Builds the commissioning report of a small project as HTML and CSV and reads both back to
 * compare them cell by cell. The Report fixture compiles the project, loads its map and fills a
 * ReportInput that points at the results; the report functions work from that input alone. HTML
 * goes through parse_report_tables, which drops row classes and reason lines, so tests of markings
 * search the raw text instead. CSV goes through parse_csv. The later tests call the helpers for
 * decimals, PLC type names and map lines directly.
 */
#include "configurator/datamap/map_rows.h"
#include "configurator/datamap/project_map.h"
#include "configurator/datamap/report.h"
#include "configurator/datamap/report_fields.h"
#include "configurator/datamap/report_format.h"

#include <gtest/gtest.h>

#include <regex>

#include "configurator/generators/project_fixture.h"
#include "configurator/pgn/pgn_fixture.h"
#include "report_tables.h"

namespace {

using Cells = std::vector<std::string>;

class Report : public ::testing::Test {
protected:
    // The mnemonic is escaped for the project's XML, so once loaded it holds real tags, an
    // ampersand, a comma and quotes. One value thus tries the escaping in HTML and the quoting in
    // CSV.
    void SetUp() override
    {
        project.par_gen({{"PROFIBUS_SLAVE_MODULE", "1"}, {"PROFIBUS_SLAVE_ID_DEV", "21"}});
        project.receive({"PGN=\"127250\" SourceAddress=\"1\" TransportProtocol=\"N\" FastPacket=\"N\" StartByte=\"\" "
                         "NumBytes=\"\" CancelData=\"N\" OnRequest=\"Y\" OnReq_Time=\"500\" "
                         "Mnemonic=\"&lt;script&gt;alert(1)&lt;/script&gt; &amp; co, &quot;x&quot;\"",
                         rx_row("129029", "3", "N", "Y", "2", "20")});
        project.transmit({tx_row("2", "127250", "0", "N", "N", "Y", "250")});
        load();
    }
    // The image and map pointers in the input lead into pm, which is assigned in place. After
    // changing a project file a test must call this again, or the report still shows the project
    // as it was before.
    void load()
    {
        pm = load_project_map(project.path(), db);
        ASSERT_TRUE(pm.ok) << pm.error;
        in.project_name = "Demo <1>";
        in.image = &pm.compiled.image;
        in.map = &pm.map;
        in.pgns = &db;
        in.software = "Orchestor_NMEA2000_DOZODEZEZarar 1.000";
        in.bank_sha256 = std::string(64, 'a');
        in.gsd_sha256 = std::string(64, 'b');
        // The first file has the same hash as the project's GSD file and the second another one,
        // so the report must tell a matching file from one that differs.
        in.gsd_files = {{"demo.gsd", std::string(64, 'b'), true}, {"old.GSD", std::string(64, 'c'), false}};
        in.date = "2026-12-14 10:00:00 +01:00 (CET)";
    }
    // Also checks that the HTML is well-formed, since the tables are read with an XML parser. A
    // table that is absent shows up as an empty one when indexed, so the tests check sizes before
    // they look at rows.
    ReportTables tables_of(const std::string& html)
    {
        ReportTables tables;
        std::string error;
        EXPECT_TRUE(parse_report_tables(html, tables, error)) << error;
        return tables;
    }

    ProjectFolder project;
    PgnDatabase db = small_database();
    ProjectMap pm;
    ReportInput in;
};

TEST_F(Report, HtmlHoldsEveryTableWithItsRows)
{
    ReportTables tables = tables_of(report_html(in));
    ASSERT_EQ(tables["settings"].size(), 9u);
    EXPECT_EQ(tables["settings"][4], (Cells{"PROFIBUS slave address", "21"}));
    ASSERT_EQ(tables["receive"].size(), 2u);
    // StartByte and NumBytes are empty in the file, and for a single frame the table shows what
    // the image holds, 0 and 8.
    EXPECT_EQ(tables["receive"][0], (Cells{"1", "127250 Vessel Heading", "1", "no", "no", "0", "8", "no", "yes", "500",
                                           "<script>alert(1)</script> & co, \"x\""}));
    EXPECT_EQ(tables["receive"][1][1], "129029 GNSS Position Data");
    ASSERT_EQ(tables["transmit"].size(), 1u);
    EXPECT_EQ(tables["transmit"][0][1], "2");
    EXPECT_EQ(tables["transmit"][0][7], "250");

    ASSERT_EQ(tables["modules"].size(), 3u) << "one module per frame";
    // The first frame fills bytes 0 to 7, so the second, with 20 bytes, gets 8 to 27. In the
    // configuration 0x13 is 19, the length less one, and the last byte is port 2.
    EXPECT_EQ(tables["modules"][1], (Cells{"2", "input", "8-27", "20", "0x42,0x13,0x00,0x02"}));
    // Output bytes count from 0 again while the port number goes on from the inputs.
    EXPECT_EQ(tables["modules"][2], (Cells{"3", "output", "0-7", "8", "0x82,0x07,0x00,0x03"}));
    ASSERT_EQ(tables["sign-off"].size(), 6u);
    for (const Cells& row : tables["sign-off"]) EXPECT_EQ(row[1], "") << row[0] << " is filled in by hand";
}

// PROFIBUS byte, bit, bits, NMEA 2000 byte, field, data type, byte order,
// resolution, offset, unit, signed, values and notes: as a PLC programmer reads them.
TEST_F(Report, MapTellsHowEachFieldIsCoded)
{
    ReportTables tables = tables_of(report_html(in));
    const auto& map = tables["input-map"];
    // One line per carried field: 6 of Vessel Heading, 3 of the position's bytes 2..21.
    ASSERT_EQ(map.size(), 9u);
    // Map lines follow the order of the fields, so index 1 is the second field of the first frame.
    EXPECT_EQ(map[1], (Cells{"1-2", "0", "16", "1-2", "Heading", "UINT16", "little-endian", "0.0001", "", "rad", "no",
                             ""}));
    EXPECT_EQ(map[2][5], "INT16");
    EXPECT_EQ(map[4], (Cells{"7", "0", "2", "7", "Reference", "lookup", "", "1", "", "", "no",
                             "0 = True, 1 = Magnetic, 2 = Error, 3 = Null"}));
    EXPECT_EQ(map[5], (Cells{"7", "2", "6", "7", "Reserved", "reserved", "", "", "", "", "no", ""}));
    // The copy starts at message byte 2, the second of Date's two bytes. The type stays that of
    // the whole field, the byte order is left empty for a single carried byte, and the note tells
    // which bits are there.
    EXPECT_EQ(map[6], (Cells{"8", "0", "8", "2", "Date", "UINT16", "", "1", "", "d", "no",
                             "The date, in days since 1 January 1970; only bits 8-15 of the field's 16"}))
        << "what a date counts from, and that the bytes cut it";
    EXPECT_EQ(map[7][11], "Seconds since midnight");
    EXPECT_EQ(map[8], (Cells{"13-20", "0", "64", "7-14", "Latitude", "INT64", "little-endian", "0.0000000000000001", "",
                             "deg", "yes", ""}));
    EXPECT_EQ(tables["output-map"].size(), 6u);
    EXPECT_EQ(tables["output-map"][1][0], "1-2");
}

TEST_F(Report, MapMarksAFieldOnlyPartlyCarried)
{
    // Latitude lies in message bytes 7 to 14, so bytes 11 to 14 are its upper half: (11 - 7) * 8 =
    // 32 is the first carried bit and 63 the last.
    project.receive({rx_row("129029", "3", "N", "Y", "11", "4")}); // 4 of Latitude's 8 bytes
    load();
    ReportTables tables = tables_of(report_html(in));
    ASSERT_EQ(tables["input-map"].size(), 1u);
    EXPECT_EQ(tables["input-map"][0][2], "32");
    EXPECT_EQ(tables["input-map"][0][5], "INT64");
    EXPECT_EQ(tables["input-map"][0][11], "only bits 32-63 of the field's 64");
}

TEST_F(Report, IdentityNamesSoftwareImageGsdAndZone)
{
    const std::string html = report_html(in);
    ReportTables tables = tables_of(html);
    const auto& id = tables["identity"];
    // Returns a text instead of failing when the item is absent, so the failed comparison shows
    // which value was missing. Both returns must be std::string for the lambda's type to be
    // deduced.
    const auto value = [&](const std::string& item) {
        for (const Cells& row : id)
            if (row[0] == item) return row[1];
        return std::string("(missing)");
    };
    EXPECT_EQ(value("Project"), "Demo <1>");
    EXPECT_EQ(value("Software"), "Orchestor_NMEA2000_DOZODEZEZarar 1.000");
    EXPECT_EQ(value("Made on"), "2026-12-14 10:00:00 +01:00 (CET)");
    EXPECT_EQ(value("SHA-256 of bank.bin"), std::string(64, 'a'));
    EXPECT_EQ(value("SHA-256 of the project's GSD file"), std::string(64, 'b'));
    EXPECT_EQ(value("GSD file demo.gsd"), "SHA-256 " + std::string(64, 'b') + " (the project's GSD file)");
    EXPECT_NE(value("GSD file old.GSD").find("differs"), std::string::npos);

    in.gsd_sha256.clear();
    in.gsd_files.clear();
    in.gsd_status = "the project makes no GSD file: ParGen.xml is missing";
    // This replaces the tables that id refers to, so the check below looks the table up again
    // instead of using id or value.
    tables = tables_of(report_html(in));
    EXPECT_EQ(tables["identity"][4], (Cells{"GSD file", in.gsd_status}));
}

TEST_F(Report, HtmlIsSelfContainedAndLaidOutForA4)
{
    const std::string html = report_html(in);
    // None of these may occur anywhere in the text, so the report loads nothing from outside, and
    // the tag in the mnemonic must have been escaped.
    for (const char* banned : {"<script", "src=", "href=", "url(", "@import", "http:", "https:", "<link", "<img"})
        EXPECT_EQ(html.find(banned), std::string::npos) << banned;
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos) << "the mnemonic is shown as text";
    EXPECT_NE(html.find("<span id=\"sha256\">" + std::string(64, 'a') + "</span>"), std::string::npos);
    for (const char* print : {"size: A4", "counter(page)", "counter(pages)", "table-header-group"})
        EXPECT_NE(html.find(print), std::string::npos) << print;
    EXPECT_NE(html.find("Commissioning report: Demo &lt;1&gt;"), std::string::npos);
    EXPECT_EQ(html.find("id=\"refused\""), std::string::npos) << "no refusal without --force";
    // The pattern is a digit, an e and another digit with an optional sign between. The hashes in
    // this input are repeated letters, so they cannot match it by chance.
    EXPECT_FALSE(std::regex_search(html, std::regex("[0-9][eE][-+]?[0-9]"))) << "no number in exponent form";
}

// What the frame lists' files say is shown; where the image holds something
// else (a single frame's StartByte), both.
TEST_F(Report, FrameTablesShowWhatTheFilesSay)
{
    // The other tests leave these cells empty and see the image's values alone. Here a cell whose
    // text differs from the image shows both, as with 4 against 0, while the 2 of the second row
    // agrees and stands alone. That row ends early, so trailing cells may be absent.
    in.receive_cells = {{"127250", "1", "N", "N", "4", "3", "N", "Y", "500", ""}, {"129029", "3", "N", "Y", "2", "20"}};
    in.transmit_cells = {{"$2", "127250", "0"}};
    ReportTables tables = tables_of(report_html(in));
    EXPECT_EQ(tables["receive"][0][5], "4 (image: 0)");
    EXPECT_EQ(tables["receive"][0][6], "3 (image: 8)");
    EXPECT_EQ(tables["receive"][1][5], "2");
    EXPECT_EQ(tables["transmit"][0][1], "$2 (image: 2)");
    EXPECT_EQ(tables["transmit"][0][2], "127250 Vessel Heading");
}

// A report written over check's refusal says so at the top and marks every
// refused row and byte in red with its reason.
TEST_F(Report, ForcedReportMarksWhatCheckRefuses)
{
    // Each list breaks one rule, yet the project must still load, as the map is needed to show
    // where the trouble is. The receive rows take 8 + 250 = 258 bytes, which is 14 over 244.
    project.par_gen({{"PROFIBUS_SLAVE_ID_DEV", "200"}});
    project.receive({rx_row("127250", "1"), rx_row("130820", "3", "N", "Y", "0", "250")});
    project.transmit({tx_row("8", "127250", "0", "N", "N", "Y", "250")});
    load();
    in.fails_check = true;
    // The marks are written by hand, so only their display is tested, not check itself. Rows count
    // from 1; row 0 stands for the settings or for a list as a whole, and an empty column name
    // goes with a mark on the whole list.
    in.marks = {{ReportList::Settings, 0, "PROFIBUS_SLAVE_ID_DEV", "ParGen.xml: PROFIBUS address 200 out of range"},
                {ReportList::Receive, 0, "", "Receive list uses 258 PROFIBUS input bytes, 14 over 244"},
                {ReportList::Receive, 2, "NumBytes", "row 2: NumBytes 250 too large"},
                {ReportList::Transmit, 1, "Priority", "row 1: Priority 8 out of range"}};
    const std::string html = report_html(in);
    ReportTables tables = tables_of(html);
    EXPECT_NE(html.find("<div class=\"refused\" id=\"refused\">"), std::string::npos);
    // A missing notice would give npos, the largest position, and so fail here as well.
    EXPECT_LT(html.find("This project does not pass check"), html.find("<h2>Identity</h2>")) << "said at the top";
    for (const ReportMark& m : in.marks)
        EXPECT_NE(html.find("<li>" + html_escape(m.reason) + "</li>"), std::string::npos) << m.reason;
    // The reason must come directly after the row it explains, which is why both are searched as
    // one piece of text.
    EXPECT_NE(html.find("<tr class=\"refused\"><td>PROFIBUS slave address</td><td>200</td></tr>\n"
                        "<tr class=\"reason\"><td colspan=\"2\">ParGen.xml: PROFIBUS address 200 out of range</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"refused\"><td>PROFIBUS input data</td>"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"refused\"><td>1</td><td>8</td>"), std::string::npos)
        << "the transmit row shows the priority its file holds";
    EXPECT_NE(html.find("<tr class=\"reason\"><td colspan=\"9\">row 1: Priority 8 out of range</td></tr>"),
              std::string::npos);
    EXPECT_EQ(html.find("<tr class=\"refused\"><td>1</td><td>127250"), std::string::npos) << "receive row 1 passes";

    // Every map line of receive row 2 is marked, and the bytes past 243 say why.
    std::size_t marked = 0, past = 0;
    // Row 1 fills bytes 0 to 7 and passes. Row 2 runs from 8 to 257, so its lines carry its own
    // reason, and those that reach byte 244 or beyond also name the limit of the whole list.
    for (const MapRow& r : map_rows(pm.map.input)) {
        const std::string why = map_row_refusal(in, pm.map.input, r);
        EXPECT_EQ(why.empty(), r.block->row == 1) << r.first_byte;
        marked += !why.empty();
        if (r.last_byte >= 244) {
            ++past;
            EXPECT_NE(why.find("past 243"), std::string::npos) << why;
            EXPECT_NE(why.find("14 over 244"), std::string::npos) << why;
        }
    }
    // The checks in the loop depend on what map_rows returns, so these two make sure that refused
    // lines and lines past the limit did occur.
    EXPECT_GT(marked, 0u);
    EXPECT_GT(past, 0u);
    const auto csv = parse_csv(report_csv(in), ',');
    EXPECT_EQ(csv[0].back(), "check");
    EXPECT_EQ(csv[1].back(), "");
    EXPECT_EQ(csv.back().back(), "row 1: Priority 8 out of range");
}

TEST_F(Report, CsvCarriesTheMapsColumnsWithEitherSeparator)
{
    const std::string csv = report_csv(in);
    const auto rows = parse_csv(csv, ',');
    const std::size_t mapped = map_rows(pm.map.input).size() + map_rows(pm.map.output).size();
    ASSERT_EQ(rows.size(), 1 + mapped);
    EXPECT_EQ(rows[2], (Cells{"input", "1", "2", "0", "16", "1", "127250", "Vessel Heading", "1",
                              "<script>alert(1)</script> & co, \"x\"", "1", "2", "Heading", "8", "23", "UINT16",
                              "little-endian", "0.0001", "", "rad", "no", "", "", ""}));
    EXPECT_EQ(rows[5][21], "0 = True, 1 = Magnetic, 2 = Error, 3 = Null") << "a lookup's values";
    EXPECT_EQ(rows.back()[0], "output");

    const std::string semi = report_csv(in, ';');
    const auto semi_rows = parse_csv(semi, ';');
    ASSERT_EQ(semi_rows.size(), rows.size());
    // With semicolons between the fields the decimal point becomes a comma. Column 17 is the
    // resolution.
    EXPECT_EQ(semi_rows[2][17], "0,0001");
    EXPECT_EQ(semi_rows[9][17], "0,0000000000000001");
    EXPECT_NE(semi.find(";0 = True, 1 = Magnetic, 2 = Error, 3 = Null;"), std::string::npos)
        << "commas need no quotes between semicolons";
    for (const char sep : {',', ';'}) {
        std::size_t numbers = 0;
        EXPECT_EQ(csv_numbers_problem(report_csv(in, sep), sep, &numbers), "") << sep;
        // The check passes over empty cells, so the count proves that it met numbers. The Heading
        // line alone has 12, and there are 9 input and 6 output lines.
        EXPECT_GT(numbers, 100u);
    }
}

struct DecimalCase {
    double value;
    char point;
    const char* text;
};

TEST(PlainDecimal, NeverInExponentForm)
{
    // The values cover both ends of the range: 1e-16 must keep all its zeros, and 1e21 is more
    // than a 64-bit integer can hold. Fractions are tried with either decimal sign, and negative
    // values too.
    for (const DecimalCase& c : std::vector<DecimalCase>{{100, '.', "100"},
                                                        {3600000, '.', "3600000"},
                                                        {0.0001, '.', "0.0001"},
                                                        {1e-16, '.', "0.0000000000000001"},
                                                        {3.125e-05, '.', "0.00003125"},
                                                        {1.19209e-07, '.', "0.000000119209"},
                                                        {-2000000000, '.', "-2000000000"},
                                                        {1e21, '.', "1000000000000000000000"},
                                                        {0.01, ',', "0,01"},
                                                        {-0.5, ',', "-0,5"},
                                                        {12.75, '.', "12.75"},
                                                        {0, '.', "0"}})
        EXPECT_EQ(plain_decimal(c.value, c.point), c.text) << c.text;
    // No value gives an empty text, which keeps an unknown number apart from a real zero, written
    // as 0.
    EXPECT_EQ(plain_decimal(std::optional<double>{}), "");
}

// One field as the database describes it, with position and length in bits, and the type name
// expected for it.
struct TypeCase {
    const char* field_type;
    std::uint32_t offset, bits;
    bool is_signed;
    const char* plc;
};

TEST(PlcDataType, NamesTheTypeAPlcProgrammerDeclares)
{
    // The field type decides first, then the length. Numbers that fill whole bytes become UINT or
    // INT with their bits, even at 24, while 4 bits starting at bit 4 are a bit field. A lookup
    // adds the integer type when it fills a byte, as with 8 bits, and not with 2. An empty field
    // type is treated as a number.
    for (const TypeCase& c : std::vector<TypeCase>{{"NUMBER", 8, 16, false, "UINT16"},
                                                  {"NUMBER", 0, 8, false, "UINT8"},
                                                  {"NUMBER", 56, 64, true, "INT64"},
                                                  {"NUMBER", 16, 32, true, "INT32"},
                                                  {"NUMBER", 8, 24, false, "UINT24"},
                                                  {"NUMBER", 4, 4, false, "bit field"},
                                                  {"", 0, 16, true, "INT16"},
                                                  {"DATE", 8, 16, false, "UINT16"},
                                                  {"TIME", 24, 32, false, "UINT32"},
                                                  {"MMSI", 8, 32, false, "UINT32"},
                                                  {"LOOKUP", 8, 8, false, "lookup (UINT8)"},
                                                  {"LOOKUP", 56, 2, false, "lookup"},
                                                  {"BITLOOKUP", 0, 16, false, "bit field"},
                                                  {"STRING_FIX", 8, 256, false, "string"},
                                                  {"STRING_LAU", 8, 0, false, "string"},
                                                  {"RESERVED", 58, 6, false, "reserved"},
                                                  {"SPARE", 0, 8, false, "reserved"},
                                                  {"FLOAT", 0, 32, true, "REAL (32-bit float)"},
                                                  {"DECIMAL", 0, 16, false, "BCD"},
                                                  {"BINARY", 0, 3, false, "bit field"},
                                                  {"VARIABLE", 0, 0, false, "variable"}}) {
        PgnField f;
        f.field_type = c.field_type;
        f.bit_offset = c.offset;
        f.bit_length = c.bits;
        f.is_signed = c.is_signed;
        EXPECT_EQ(plc_data_type(f), c.plc) << c.field_type << " " << c.bits;
    }
}

// With an empty database no field is known, so the frame becomes one line with a null field. Five
// bytes copied from message byte 3 give PROFIBUS bytes 0 to 4, message bytes 3 to 7 and 5 * 8 = 40
// bits, with the data type left empty.
TEST(MapRows, FramesWithoutFieldsAreOneLineAndNumbersReadWell)
{
    ProjectFolder project;
    project.receive({rx_row("61184", "1", "N", "Y", "3", "5")});
    const ProjectMap pm = load_project_map(project.path(), PgnDatabase{});
    const auto rows = map_rows(pm.map.input);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].field, nullptr);
    EXPECT_EQ(byte_range(rows[0].first_byte, rows[0].last_byte), "0-4");
    EXPECT_EQ(byte_range(rows[0].nmea_first, rows[0].nmea_last), "3-7");
    const PlcField p = plc_field(rows[0], PgnDatabase{});
    EXPECT_EQ(p.bits, 40u);
    EXPECT_EQ(p.data_type, "");
}

} // namespace
