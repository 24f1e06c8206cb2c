#include "configurator/datamap/map_rows.h"
#include "configurator/datamap/project_map.h"
#include "configurator/datamap/report.h"

#include <gtest/gtest.h>

#include "configurator/generators/project_fixture.h"
#include "configurator/pgn/pgn_fixture.h"
#include "report_tables.h"

namespace {

class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.par_gen({{"PROFIBUS_SLAVE_MODULE", "1"}, {"PROFIBUS_SLAVE_ID_DEV", "21"}});
        project.receive({"PGN=\"127250\" SourceAddress=\"1\" TransportProtocol=\"N\" FastPacket=\"N\" StartByte=\"\" "
                         "NumBytes=\"\" CancelData=\"N\" OnRequest=\"Y\" OnReq_Time=\"500\" "
                         "Mnemonic=\"&lt;script&gt;alert(1)&lt;/script&gt; &amp; co, &quot;x&quot;\"",
                         rx_row("129029", "3", "N", "Y", "2", "20")});
        project.transmit({tx_row("2", "127250", "0", "N", "N", "Y", "250")});
        pm = load_project_map(project.path(), db);
        ASSERT_TRUE(pm.ok) << pm.error;
        in.project_name = "Demo <1>";
        in.image = &pm.compiled.image;
        in.map = &pm.map;
        in.pgns = &db;
        in.bank_sha256 = std::string(64, 'a');
        in.date = "2026-12-14T10:00:00";
    }

    ProjectFolder project;
    PgnDatabase db = small_database();
    ProjectMap pm;
    ReportInput in;
};

TEST_F(Report, HtmlHoldsEveryTableWithItsRows)
{
    const std::string html = report_html(in);
    ReportTables tables;
    std::string error;
    ASSERT_TRUE(parse_report_tables(html, tables, error)) << error;

    ASSERT_EQ(tables["settings"].size(), 9u);
    EXPECT_EQ(tables["settings"][4], (std::vector<std::string>{"PROFIBUS slave address", "21"}));
    ASSERT_EQ(tables["receive"].size(), 2u);
    EXPECT_EQ(tables["receive"][0],
              (std::vector<std::string>{"1", "127250 Vessel Heading", "1", "no", "no", "0", "8", "no", "yes", "500",
                                        "<script>alert(1)</script> & co, \"x\""}));
    EXPECT_EQ(tables["receive"][1][1], "129029 GNSS Position Data");
    ASSERT_EQ(tables["transmit"].size(), 1u);
    EXPECT_EQ(tables["transmit"][0][1], "2");
    EXPECT_EQ(tables["transmit"][0][7], "250");

    // One line per carried field: 6 of Vessel Heading, 3 of the position's bytes 2..21.
    ASSERT_EQ(tables["input-map"].size(), 9u);
    EXPECT_EQ(tables["input-map"][1],
              (std::vector<std::string>{"1-2", "row 1: 127250 Vessel Heading (<script>alert(1)</script> & co, \"x\")",
                                        "1-2", "Heading", "8-23", "0.0001", "rad", "no"}));
    EXPECT_EQ(tables["input-map"][8],
              (std::vector<std::string>{"13-20", "row 2: 129029 GNSS Position Data", "7-14", "Latitude", "56-119",
                                        "1e-16", "deg", "yes"}));
    ASSERT_EQ(tables["output-map"].size(), 6u);
    EXPECT_EQ(tables["output-map"][3][0], "5-6");

    ASSERT_EQ(tables["modules"].size(), 3u) << "one module per frame";
    EXPECT_EQ(tables["modules"][1], (std::vector<std::string>{"2", "input", "8-27", "20", "0x42,0x13,0x00,0x02"}));
    EXPECT_EQ(tables["modules"][2], (std::vector<std::string>{"3", "output", "0-7", "8", "0x82,0x07,0x00,0x03"}));
}

TEST_F(Report, HtmlIsSelfContained)
{
    const std::string html = report_html(in);
    for (const char* banned : {"<script", "src=", "href=", "url(", "@import", "http:", "https:", "<link", "<img"})
        EXPECT_EQ(html.find(banned), std::string::npos) << banned;
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos) << "the mnemonic is shown as text";
    EXPECT_NE(html.find("<span id=\"sha256\">" + std::string(64, 'a') + "</span>"), std::string::npos);
    EXPECT_NE(html.find("2026-12-14T10:00:00"), std::string::npos);
    EXPECT_NE(html.find("@page"), std::string::npos) << "laid out for print";
    EXPECT_NE(html.find("Commissioning report: Demo &lt;1&gt;"), std::string::npos);
}

TEST_F(Report, CsvHasOneLinePerMappedField)
{
    const std::string csv = report_csv(in);
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = csv.find("\r\n", at)) != std::string::npos; at = next + 2)
        lines.push_back(csv.substr(at, next - at));
    const std::size_t mapped = map_rows(pm.map.input).size() + map_rows(pm.map.output).size();
    ASSERT_EQ(lines.size(), 1 + mapped);
    EXPECT_EQ(lines[0].substr(0, 40), "direction,profibus_first_byte,profibus_l");
    EXPECT_EQ(lines[2], "input,1,2,1,127250,Vessel Heading,1,\"<script>alert(1)</script> & co, \"\"x\"\"\",1,2,"
                        "Heading,8,23,0.0001,rad,no");
    EXPECT_EQ(lines[9], "input,13,20,2,129029,GNSS Position Data,3,,7,14,Latitude,56,119,1e-16,deg,yes");
    EXPECT_EQ(lines.back().substr(0, 7), "output,");
}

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
    EXPECT_EQ(resolution_text(0.1), "0.1");
    EXPECT_EQ(resolution_text(1e-16), "1e-16");
    EXPECT_EQ(resolution_text(3.125e-05), "3.125e-05");
    EXPECT_EQ(resolution_text(std::nullopt), "");
}

} // namespace
