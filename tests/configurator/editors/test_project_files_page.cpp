// docs/project-files.md against the one description of the project files
// (project_schema.h): every element and attribute in its order, its type,
// range and defaults; and the page's complete example passes every check
// and compiles.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "configurator/editors/frame_checks.h"
#include "configurator/editors/frame_list.h"
#include "configurator/editors/par_gen.h"
#include "configurator/editors/project_schema.h"
#include "configurator/generators/bank_compiler.h"
#include "configurator/generators/gsd_generator.h"
#include "support/temp_dir.h"

namespace {

// Built from the source folder given at compile time, so the tests find the page whatever folder
// they run in.
const std::string kPage = std::string(ORCH_SOURCE_DIR) + "/docs/project-files.md";

std::string page_text()
{
    // A page that cannot be opened gives an empty text. Its sections are then empty too, and the
    // tests stop at their first assertion.
    std::ifstream in(kPage);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of the section under "## <title>" up to the next "## ".
std::string section(const std::string& page, const std::string& title)
{
    // The line breaks around the title make it match a whole heading line, so a title that is only
    // the start of a longer heading is not found.
    const std::size_t start = page.find("\n## " + title + "\n");
    if (start == std::string::npos) return {};
    // Searching from start + 1 steps over this section's own heading. Without a later heading the
    // section runs to the end of the page.
    const std::size_t end = page.find("\n## ", start + 1);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> split_row(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    // Starts at 1 to skip the leading bar, and a cell is stored only when its closing bar is
    // reached. The row | 1 | PGN | gives the cells 1 and PGN.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            const auto b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
            // A blank cell is kept as an empty text, so the cells after it keep their column
            // positions.
            cells.push_back(b == std::string::npos ? std::string() : cell.substr(b, e - b + 1));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// The table's body rows (header and rule left out).
std::vector<std::vector<std::string>> table_rows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    bool header_seen = false;
    while (std::getline(in, line)) {
        if (!line.starts_with("|")) continue;
        // The first line with a bar is taken as the header and dropped. This happens once per
        // section, so a second table would add its header to the rows and upset the row counts.
        if (!header_seen) {
            header_seen = true;
            continue;
        }
        // The rule must be written without a blank after the first bar, or it would be read as a
        // body row.
        if (line.starts_with("|---")) continue;
        rows.push_back(split_row(line));
    }
    return rows;
}

std::string ticked(const char* name) { return std::string("`") + name + "`"; }

// The page has to use this same ellipsis with a blank on both sides, because ranges are compared
// as whole texts.
std::string span(std::int32_t low, std::int32_t high) { return std::to_string(low) + " … " + std::to_string(high); }

// The same kind has two names on the page: a check box holds Y or N in the frame lists, while a
// switch holds 1 or 0 in the settings.
std::string type_of(CellKind kind, bool settings)
{
    switch (kind) {
    case CellKind::Number: return "number";
    case CellKind::CheckBox: return settings ? "switch" : "check box";
    case CellKind::Text: return "text";
    }
    return {};
}

// The default a generator uses when the attribute is absent. Text columns show a dash, since they
// have no number to give.
std::string generator_default_text(const FrameColumn& c)
{
    if (c.kind == CellKind::CheckBox) return c.generator_default ? "on" : "off";
    if (c.kind == CellKind::Text) return "—";
    return std::to_string(c.generator_default);
}

TEST(ProjectFilesPage, SettingsTableIsTheSchema)
{
    const std::string text = section(page_text(), kParGenFile);
    ASSERT_FALSE(text.empty()) << kPage << " has no section \"## " << kParGenFile << "\"";
    EXPECT_NE(text.find("Root `" + std::string(kParGenRoot) + "`"), std::string::npos);

    // The limits come from the constants used by the code, so changing one of them fails this test
    // until the page is updated too.
    const std::map<std::string, std::string> ranges{
        {"NMEA2000_BAUDRATE", span(0, static_cast<std::int32_t>(kNmea2000BitRates.size()) - 1)},
        {"NMEA2000_TIMEOUT", span(0, kTimeoutSecondsMax)},
        {"NMEA2000_PEER_TO_PEER", "1 or 0"},
        {"NMEA2000_ID_DEV", span(0, kNmea2000IdMax)},
        {"PROFIBUS_SLAVE_ID_DEV", span(kProfibusIdMin, kProfibusIdMax)},
        {"PROFIBUS_SLAVE_BAUDRATE", "0"},
        {"PROFIBUS_SLAVE_MODULE", "1 or 0"},
    };
    const ParGenSettings defaults;
    const auto rows = table_rows(text);
    const auto elements = par_gen_elements();
    // The loop below uses one index for both, so the counts have to agree first.
    ASSERT_EQ(rows.size(), elements.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SettingsElement& e = elements[i];
        SCOPED_TRACE(e.name);
        ASSERT_GE(rows[i].size(), 6u);
        EXPECT_EQ(rows[i][0], ticked(e.name));
        EXPECT_EQ(rows[i][1], type_of(e.kind, true));
        // A new element without an entry in the map makes at() throw, so it cannot be added
        // unnoticed.
        EXPECT_EQ(rows[i][2], ranges.at(e.name));
        // The default the window starts with, read through the element's member pointer. The next
        // cell is the generators' default, which can differ: for NMEA2000_TIMEOUT they are 0 and
        // 5.
        EXPECT_EQ(rows[i][3], "`" + defaults.*(e.field) + "`");
        EXPECT_EQ(rows[i][4], std::to_string(e.generator_default));
    }
}

struct ListPage {
    const FrameListSchema& schema;
    // Holds only the columns with a range of their own; the others get a general text from their
    // kind.
    std::map<std::string, std::string> ranges;
};

TEST(ProjectFilesPage, FrameListTablesAreTheSchema)
{
    const std::string pgn = span(0, kPgnMax) + " (0x1FFFF)";
    const std::string time = " … " + std::to_string(kTimeMsMax) + " ms, when ";
    const std::vector<ListPage> lists{
        {receive_schema(),
         {{"PGN", pgn},
          {"SourceAddress", span(0, kSourceAddressMax)},
          {"StartByte", span(0, kMessageBytesMax) + ", multi-packet rows"},
          {"NumBytes", "1 … " + std::to_string(kMessageBytesMax) + " − StartByte, multi-packet rows"},
          {"OnReq_Time", std::to_string(kReceiveTimeMsMin) + time + "OnRequest"}}},
        {transmit_schema(),
         {{"Priority", span(0, kPriorityMax)},
          {"PGN", pgn},
          {"SourceAddress", span(0, kSourceAddressMax)},
          {"OnTimer_Time", std::to_string(kTransmitTimeMsMin) + time + "OnTimer"}}},
    };
    const std::string page = page_text();
    for (const ListPage& list : lists) {
        SCOPED_TRACE(list.schema.file_name);
        const std::string text = section(page, list.schema.file_name);
        ASSERT_FALSE(text.empty()) << kPage << " has no section \"## " << list.schema.file_name << "\"";
        EXPECT_NE(text.find("`" + std::string(xml_file_kind(list.schema.file_name).root) + "`"), std::string::npos);
        const auto rows = table_rows(text);
        // Stops here when a column is missing on the page, because the rows are indexed by column
        // below.
        ASSERT_EQ(static_cast<int>(rows.size()), list.schema.count());
        for (int col = 1; col <= list.schema.count(); ++col) {
            const FrameColumn& c = list.schema.column(col);
            // Schema columns count from 1 and the table rows from 0.
            const auto& row = rows[static_cast<std::size_t>(col - 1)];
            SCOPED_TRACE(c.attribute);
            ASSERT_GE(row.size(), 6u);
            EXPECT_EQ(row[0], std::to_string(col));
            EXPECT_EQ(row[1], ticked(c.attribute));
            EXPECT_EQ(row[2], type_of(c.kind, false));
            const auto range = list.ranges.find(c.attribute);
            // A column without an entry must read Y or N if it is a check box and anything
            // otherwise. A new number column therefore needs an entry in the map above before its
            // real range can be shown.
            const std::string expected = range != list.ranges.end() ? range->second
                                         : c.kind == CellKind::CheckBox ? "Y or N"
                                                                        : "anything";
            EXPECT_EQ(row[3], expected);
            EXPECT_EQ(row[4], generator_default_text(c));
        }
    }
    // This attribute is looked for in the section's text and not in the table, which holds just
    // the columns of the schema.
    EXPECT_NE(section(page, kTransmitFile).find(ticked(kTransmitNumBytesAttribute)), std::string::npos);
}

// The page's three ```xml blocks, in the order ParGen, receive, transmit.
TEST(ProjectFilesPage, CompleteExamplePassesEveryCheckAndCompiles)
{
    const std::string page = page_text();
    std::vector<std::string> blocks;
    for (std::size_t at = page.find("```xml\n"); at != std::string::npos; at = page.find("```xml\n", at + 1)) {
        // The opening fence with its line break is 7 characters long, so the body starts right
        // after it and ends before the closing fence.
        const std::size_t body = at + 7, end = page.find("```", body);
        blocks.push_back(page.substr(body, end - body));
    }
    // The blocks are told apart only by their order, so one more or one fewer would put a text
    // into the wrong file.
    ASSERT_EQ(blocks.size(), 3u);
    TempDir project;
    spit(project / kParGenFile, blocks[0]);
    spit(project / kReceiveFile, blocks[1]);
    spit(project / kTransmitFile, blocks[2]);

    const ParGenLoad settings = load_par_gen(project / kParGenFile);
    // The status must be checked before the values, since a file that did not load leaves default
    // settings, and these pass the check as well.
    ASSERT_EQ(settings.status, XmlLoadStatus::Loaded) << settings.message;
    EXPECT_FALSE(Controllo_Dati(settings.settings));
    const FrameListLoad receive = load_frame_list(project / kReceiveFile, receive_schema());
    const FrameListLoad transmit = load_frame_list(project / kTransmitFile, transmit_schema());
    ASSERT_EQ(receive.status, XmlLoadStatus::Loaded) << receive.message;
    ASSERT_EQ(transmit.status, XmlLoadStatus::Loaded) << transmit.message;
    // The row counts show that the examples were really read; an empty list could pass the checks
    // below without proving anything.
    EXPECT_EQ(receive.list.used_rows(), 3);
    EXPECT_EQ(transmit.list.used_rows(), 1);
    EXPECT_FALSE(check_receive_frames(receive.list));
    EXPECT_FALSE(check_transmit_frames(transmit.list));

    // From here on the generators read the three files from the folder themselves, so the example
    // is also tested against their own reading of it.
    const ProjectFiles files = ProjectFiles::in_folder(project.path());
    const CompileResult image = Compile_Bank(files);
    ASSERT_TRUE(image) << image.error.message;
    EXPECT_EQ(image.bytes.size(), 4096u);
    const GsdTextResult gsd = project_gsd_text(files);
    EXPECT_TRUE(gsd.ok) << gsd.error.message;
}

} // namespace
