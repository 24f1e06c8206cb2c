// Editing a project without its windows: settings by NAME=VALUE, rows by
// ATTRIBUTE=VALUE, both lists as one CSV table.
#include <gtest/gtest.h>

#include <algorithm>

#include "configurator/editors/project_edit.h"

namespace {

// The expected refusals quote English wording, so the tests load the built-in default texts
// instead of a language file.
LangTable english()
{
    LangTable table;
    table.Default_Lang_Table();
    return table;
}

// Assignments are applied in one call, which lets a case test how two of them act together, such
// as a name given twice.
struct SettingsCase {
    std::vector<std::string> assignments;
    const char* refusal; // words the refusal holds; null: accepted
};

// Names match in any case. The bit rate may be an index or a rate such as 500k, and $EF is 239,
// the highest NMEA 2000 ID. Range refusals start with the assignment as typed and then give the
// window's own message. As in the window, a blank before a number passes and one after it does
// not.
TEST(ProjectEdit, SettingsTakeTheWindowsValuesAndNameWhatTheyRefuse)
{
    const std::vector<SettingsCase> cases{
        {{"NMEA2000_BAUDRATE=8"}, nullptr},
        {{"nmea2000_baudrate=500k"}, nullptr},
        {{"NMEA2000_BAUDRATE=9"}, "NMEA2000_BAUDRATE=9: the NMEA 2000 bit rate is an index 0 to 8"},
        {{"NMEA2000_BAUDRATE=300K"}, "NMEA2000_BAUDRATE=300K"},
        {{"NMEA2000_TIMEOUT=100000", "NMEA2000_ID_DEV=$EF", "PROFIBUS_SLAVE_ID_DEV=125"}, nullptr},
        {{"NMEA2000_TIMEOUT=100001"}, "NMEA2000_TIMEOUT=100001: Error NMEA 2000!! TimeOut must be between 0 and 100000s"},
        {{"NMEA2000_ID_DEV=240"}, "NMEA2000_ID_DEV=240: Error NMEA 2000!! ID Device must be between 0 and 239"},
        {{"PROFIBUS_SLAVE_ID_DEV=0"}, "PROFIBUS_SLAVE_ID_DEV=0: Error PROFIBUS Slave!! ID Device"},
        {{"PROFIBUS_SLAVE_ID_DEV= 12"}, nullptr},
        {{"PROFIBUS_SLAVE_ID_DEV=12 "}, "PROFIBUS_SLAVE_ID_DEV=12 :"},
        {{"NMEA2000_PEER_TO_PEER=Y", "PROFIBUS_SLAVE_MODULE=0"}, nullptr},
        {{"NMEA2000_PEER_TO_PEER=yes"}, "a switch is 1 or 0"},
        {{"PROFIBUS_SLAVE_BAUDRATE=1"}, "one entry, 0"},
        {{"BAUDRATE=5"}, "unknown setting \"BAUDRATE\"; the settings are NMEA2000_BAUDRATE, "},
        {{"NMEA2000_ID_DEV"}, "\"NMEA2000_ID_DEV\" is not NAME=VALUE"},
        {{"=5"}, "is not NAME=VALUE"},
        {{"NMEA2000_ID_DEV=1", "nmea2000_id_dev=2"}, "NMEA2000_ID_DEV is given twice"},
    };
    const LangTable table = english();
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.assignments.front());
        // Fresh defaults for each case keep an accepted value from reaching the next one.
        ParGenSettings settings;
        const auto refused = apply_settings(settings, c.assignments, table);
        if (!c.refusal) {
            EXPECT_FALSE(refused) << *refused;
        } else {
            ASSERT_TRUE(refused);
            EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
        }
    }
}

TEST(ProjectEdit, SettingsStoreWhatTheWindowWouldStore)
{
    ParGenSettings settings;
    ASSERT_FALSE(apply_settings(settings,
                                {"NMEA2000_BAUDRATE=1000K", "NMEA2000_TIMEOUT=$64", "NMEA2000_PEER_TO_PEER=y",
                                 "PROFIBUS_SLAVE_MODULE=1", "PROFIBUS_SLAVE_BAUDRATE=0"},
                                english()));
    // The rate name 1000K is stored as its index 8, because the file holds the index. Switches
    // become 1 or 0 in the same way, so y is stored as 1.
    EXPECT_EQ(settings.NMEA2000_BAUDRATE, "8");
    EXPECT_EQ(settings.NMEA2000_TIMEOUT, "$64"); // numbers stay as typed
    EXPECT_EQ(settings.NMEA2000_PEER_TO_PEER, "1");
    EXPECT_EQ(settings.PROFIBUS_SLAVE_MODULE, "1");
    EXPECT_EQ(settings.PROFIBUS_SLAVE_ID_DEV, "10"); // untouched
}

TEST(ProjectEdit, AStoredValueTheWindowRefusesIsNamedAsStored)
{
    ParGenSettings settings;
    settings.NMEA2000_ID_DEV = "300";
    // The assignment itself is fine, but the whole settings object is checked after it, so the old
    // ID of 300 causes the refusal. The message says stored, since the user did not type that
    // value in this call.
    const auto refused = apply_settings(settings, {"NMEA2000_TIMEOUT=5"}, english());
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("NMEA2000_ID_DEV (stored \"300\")"), std::string::npos) << *refused;
}

// Builds a full row in column order whatever the order of the assignments, with an empty text for
// each attribute not given. The check box value y becomes Y. Only the first equals sign separates
// name and value, so the Mnemonic may hold more of them, and commas too.
TEST(ProjectEdit, RowsFromAttributes)
{
    std::vector<std::string> cells;
    ASSERT_FALSE(row_from_assignments(receive_schema(),
                                      {"pgn=0x1F805", "SourceAddress=2", "FastPacket=y", "StartByte=7", "NumBytes=16",
                                       "Mnemonic=GNSS, position = here"},
                                      cells));
    EXPECT_EQ(cells, (std::vector<std::string>{"0x1F805", "2", "", "Y", "7", "16", "", "", "", "GNSS, position = here"}));

    // A PGN of blanks counts as not given. It is required because a row without one would end the
    // list.
    const std::vector<std::pair<std::vector<std::string>, const char*>> refused{
        {{"SourceAddress=1"}, "PGN= is needed"},
        {{"PGN=  "}, "PGN= is needed"},
        {{"PGN=1", "Priority=3"}, "unknown attribute \"Priority\"; the attributes are PGN, SourceAddress,"},
        {{"PGN=1", "FastPacket=ja"}, "FastPacket=ja: a check box is Y or N"},
        {{"PGN=1", "PGN=2"}, "PGN is given twice"},
        {{"PGN=1", "Mnemonic=a\nb"}, "Mnemonic holds a control character"},
        {{"PGN"}, "\"PGN\" is not ATTRIBUTE=VALUE"},
    };
    for (const auto& [assignments, words] : refused) {
        SCOPED_TRACE(words);
        const auto message = row_from_assignments(receive_schema(), assignments, cells);
        ASSERT_TRUE(message);
        EXPECT_NE(message->find(words), std::string::npos) << *message;
    }
}

// Rows and columns of a FrameList count from 1, hence the + 1 on both indexes. A short row leaves
// its remaining cells empty, so a case needs to spell out only the cells it is about.
FrameList receive_list(const std::vector<std::vector<std::string>>& rows)
{
    FrameList list(receive_schema());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            list.set_cell(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
    return list;
}

// The first problem found is reported with its row and column. In the third case 1780 + 6 reaches
// 1786 bytes, too many for one message, and NumBytes is blamed rather than StartByte. In the
// fifth, the first row takes 240 bytes and the second brings the total over 244, so the second is
// named. The last row has OnRequest on, so its time of 1 is checked and refused.
TEST(ProjectEdit, ListCheckNamesRowAndColumn)
{
    const LangTable table = english();
    const struct {
        FrameList list;
        const char* message;
    } cases[] = {
        {receive_list({{"127250", "1"}, {"127251", "256"}}),
         "row 2, column SourceAddress: Source Address must be between 0 and 255"},
        {receive_list({{"0x20000", "1"}}), "row 1, column PGN: PGN must be between 0x00000 and 0x1FFFF"},
        {receive_list({{"129029", "1", "", "Y", "1780", "6"}}), "row 1, column NumBytes: "},
        {receive_list({{"129029", "1", "", "Y", "x", "6"}}), "row 1, column StartByte: "},
        {receive_list({{"129029", "1", "Y", "", "0", "240"}, {"127250", "1"}}),
         "row 2, column NumBytes: The Configuration use more of 244 bytes"},
        {receive_list({{"127250", "1", "", "", "", "", "", "Y", "1"}}), "row 1, column OnReq_Time: "},
    };
    for (const auto& c : cases) {
        const auto message = check_list_message(c.list, table);
        ASSERT_TRUE(message) << c.message;
        // Only the start is compared, so a case can stop after the column name and leave the
        // wording open.
        EXPECT_TRUE(message->starts_with(c.message)) << *message;
    }
    FrameList tx(transmit_schema());
    tx.set_cell(1, TransmitCol::Priority, "8");
    EXPECT_EQ(check_list_message(tx, table).value_or(""), "row 1, column Priority: Priority must be between 0 and 7");
    // The optional function turns a list row into the row number to show. Here list row 1 is
    // reported as row 2, as it would be in a table with a header line.
    EXPECT_EQ(check_list_message(tx, table, [](int r) { return r + 1; }).value_or("").substr(0, 5), "row 2");
}

TEST(ProjectEdit, AppendAndRemoveKeepTheListWhole)
{
    FrameList list = receive_list({{"1", "1"}, {"2", "2"}, {"3", "3"}});
    ASSERT_FALSE(remove_row(list, "2"));
    // The rows below move up to close the gap: the former row 3 is now row 2, and asking for row 3
    // again is refused. Rows are given as text, so 0 and a word are refused in the same way.
    EXPECT_EQ(list.used_rows(), 2);
    EXPECT_EQ(list.cell(2, 1), "3");
    EXPECT_EQ(remove_row(list, "3").value_or(""), "row \"3\" is not in the list (rows 1 to 2)");
    EXPECT_TRUE(remove_row(list, "0"));
    EXPECT_TRUE(remove_row(list, "two"));

    // Ten cells, one for each receive column, with the PGN in the first.
    std::vector<std::string> cells(10);
    cells[0] = "4";
    ASSERT_FALSE(append_row(list, cells));
    EXPECT_EQ(list.used_rows(), 3);
    EXPECT_EQ(list.cell(3, 1), "4");

    // A row after the list's end that holds something would be lost.
    FrameList gap = receive_list({{"1", "1"}, {"", "5"}, {"3", "3"}});
    // The list ends at the first row without a PGN, so the 3 in row 3 is already out of reach.
    // Appending is refused because the new row would go into the gap or be lost behind it.
    EXPECT_EQ(append_row(gap, cells).value_or(""), "row 2 has no PGN, so the list ends there; rows after it would be lost");

    FrameList full(receive_schema());
    // Fills every row up to kFrameRows, so that no free row is left for the append.
    for (int r = 1; r <= kFrameRows; ++r) full.set_cell(r, 1, "1");
    EXPECT_EQ(append_row(full, cells).value_or(""), "the list holds 30 rows, its most");
}

TEST(ProjectEdit, ListTextAndTheSingleFrameNote)
{
    const FrameList list = receive_list({{"127250", "1", "N", "N", "4", "2", "", "", "", "Vessel heading"},
                                         {"129029", "2", "", "Y", "7", "16"}});
    // Empty cells are left out, while an N that was entered is shown. The text with a blank in it
    // is put in quotes, and each row ends with a line break.
    EXPECT_EQ(list_text(list), "1: PGN=127250 SourceAddress=1 TransportProtocol=N FastPacket=N StartByte=4 "
                               "NumBytes=2 Mnemonic=\"Vessel heading\"\n"
                               "2: PGN=129029 SourceAddress=2 FastPacket=Y StartByte=7 NumBytes=16\n");
    // Row 1 has both multi-packet boxes at N and still gives StartByte and NumBytes, which earns
    // it a note. Row 2 is a FastPacket row, where the two values apply.
    EXPECT_TRUE(single_frame_note(list, 1));
    EXPECT_FALSE(single_frame_note(list, 2));
}

// Mixes the cells that a conversion could easily alter: a hex PGN, check boxes left empty next to
// ones set to N, and a Mnemonic with a comma and quotes.
FrameList sample_receive()
{
    return receive_list({{"127250", "1", "N", "N", "", "", "Y", "N", "", "Vessel heading"},
                         {"0x1F805", "2", "N", "Y", "7", "16", "", "", "", "Lat, \"lon\""},
                         {"127488", "0", "", "", "", "", "", "Y", "500", "Engine"}});
}

FrameList sample_transmit()
{
    FrameList tx(transmit_schema());
    const std::vector<std::string> row{"6", "127505", "35", "N", "Y", "Y", "2500", "Fuel tank"};
    for (int c = 1; c <= 8; ++c) tx.set_cell(1, c, row[static_cast<std::size_t>(c - 1)]);
    return tx;
}

// Both lists share one table, so an attribute that both have gets a single column. The ten receive
// and eight transmit attributes have four in common, which makes 14, and the List column brings it
// to 15.
TEST(ProjectEdit, CsvColumnsNameEveryAttributeOnce)
{
    const auto& columns = lists_csv_columns();
    EXPECT_EQ(columns.front(), "List");
    for (const FrameListSchema* schema : {&receive_schema(), &transmit_schema()})
        for (int col = 1; col <= schema->count(); ++col)
            EXPECT_EQ(std::count(columns.begin(), columns.end(), schema->attribute(col)), 1) << schema->attribute(col);
    EXPECT_EQ(columns.size(), 15u);
}

TEST(ProjectEdit, CsvRoundTripKeepsEveryCell)
{
    const std::string csv = lists_csv(sample_receive(), sample_transmit());
    EXPECT_TRUE(csv.starts_with("List,Priority,PGN,SourceAddress,TransportProtocol,"));
    // A cell with a comma or a quote is put in quotes, its own quotes are doubled, and lines end
    // in CR LF.
    EXPECT_NE(csv.find(",\"Lat, \"\"lon\"\"\"\r\n"), std::string::npos) << csv;
    const ListsFromCsv back = lists_from_csv(csv, english());
    ASSERT_FALSE(back.error) << *back.error;
    EXPECT_EQ(back.receive, sample_receive());
    EXPECT_EQ(back.transmit, sample_transmit());

    // A spreadsheet's UTF-8 BOM, LF line ends, columns in another order, blank lines, "y".
    std::string other = "\xEF\xBB\xBFMnemonic,List,PGN,SourceAddress,TransportProtocol,FastPacket,StartByte,NumBytes,"
                        "CancelData,OnRequest,OnReq_Time,Priority,DataChange,OnTimer,OnTimer_Time\n"
                        "Vessel heading,receive,127250,1,N,N,,,Y,N,,,,,\n\n"
                        ",,,,,,,,,,,,,,\n"
                        "Fuel tank,Transmit,127505,35,,,,,,N,,6,y,Y,2500\n";
    // Cells are matched to columns by the header's names, not by position. The line of commas is
    // skipped like the empty one, Transmit is accepted with a capital, and the y is stored as Y,
    // or the comparison with the sample would fail.
    const ListsFromCsv read = lists_from_csv(other, english());
    ASSERT_FALSE(read.error) << *read.error;
    EXPECT_EQ(read.receive.used_rows(), 1);
    EXPECT_EQ(read.receive.cell(1, ReceiveCol::Mnemonic), "Vessel heading");
    EXPECT_EQ(read.transmit, sample_transmit());
}

TEST(ProjectEdit, CsvRefusalsNameRowAndColumn)
{
    // Two empty lists give a CSV with just the header line, so the cases below follow the real
    // column order.
    const std::string header = lists_csv(FrameList(receive_schema()), FrameList(transmit_schema()));
    const std::string good = "receive,,127250,1,N,N,,,Y,N,,,,,Heading\r\n";
    // Row numbers count lines of the file with the header as row 1, not rows of a list: the
    // transmit row after one good receive row is row 3, although it is the first of its list.
    // Faults in the quoting give the column by number; faults in a value give it by name. A cell
    // that belongs only to the other list must be empty, so a receive row with a Priority is
    // refused.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "row 1: the file is empty"},
        {"\xFF\xFE" "L\0i\0s\0t\0", "row 1, column 1: the file is UTF-16 text"},
        {"List;Priority;PGN\r\n", "row 1: the columns are separated by ';'; the file must be comma-separated"},
        {"List\tPriority\tPGN\r\n", "row 1: the columns are separated by tabs"},
        {"List,PGN\r\n", "row 1: column Priority is missing"},
        {"List,Priority,PGN,Colour\r\n", "row 1, column 4: unknown column \"Colour\""},
        {"List,List\r\n", "row 1, column 2: column List appears twice"},
        {header + good + "receive,,127250,1\r\n", "row 3: 4 cells where the first row has 15"},
        {header + good + "both,,127250,1,N,N,,,Y,N,,,,,\r\n", "row 3, column List: \"both\" is neither receive nor transmit"},
        {header + "receive,3,127250,1,N,N,,,Y,N,,,,,\r\n", "row 2, column Priority: a receive row has no Priority"},
        {header + "receive,,127250,1,N,maybe,,,Y,N,,,,,\r\n", "row 2, column FastPacket: \"maybe\" is no check box value"},
        {header + good + "receive,,,1,N,N,,,Y,N,,,,,\r\n", "row 3, column PGN: empty"},
        {header + good + "receive,,127250,256,N,N,,,Y,N,,,,,\r\n",
         "row 3, column SourceAddress: Source Address must be between 0 and 255"},
        {header + good + "transmit,6,127505,35,,,,,,N,,N,Y,0,\r\n" + good,
         "row 3, column OnTimer_Time: Time(ms) must be between"},
        {header + "receive,,1,a\"b,N,N,,,,,,,,,\r\n", "row 2, column 4: a quote inside a cell"},
        {header + "receive,,1,\"a\"b,N,N,,,,,,,,,\r\n", "row 2, column 4: text after a quoted cell's closing quote"},
        {header + "receive,,1,1,N,N,,,,,,,,,\"open\r\n", "row 2: a quoted cell is not closed"},
        {header + "receive,,1,1,N,N,,,,,,,,,\"two\nlines\"\r\n", "row 2, column Mnemonic: holds a line break"},
    };
    const LangTable table = english();
    for (const auto& [text, words] : cases) {
        SCOPED_TRACE(words);
        const ListsFromCsv read = lists_from_csv(text, table);
        ASSERT_TRUE(read.error);
        EXPECT_TRUE(read.error->starts_with(words)) << *read.error;
    }
    std::string many = header;
    // The loop runs one past the limit and adds 31 rows. With the header as row 1, the 31st is row
    // 32, the first that no longer fits.
    for (int r = 0; r <= kFrameRows; ++r) many += good;
    EXPECT_EQ(lists_from_csv(many, table).error.value_or(""), "row 32: the receive list holds 30 rows at most");
}

} // namespace
