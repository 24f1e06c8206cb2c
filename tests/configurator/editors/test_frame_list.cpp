/*
 * Checks how frame lists are written to XML, read back, and measured. Lists are built in memory,
 * then either compared with the exact bytes or saved to a temporary folder and loaded again with
 * the same schema. Two measures are kept apart: the used rows, which end at the first blank key
 * cell and decide what is saved, and the last held row, which also finds content below that end.
 * The remaining tests give the reader files of unusual form and check its status and the cells it
 * fills.
 */
#include "configurator/editors/frame_list.h"
#include "frame_rows.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Follows the root element directly in each file, with no line break before or after it.
const char* const kComment = "<!--SW_VERSION = 1.000-->";

// Cells are stored as typed: the blank before 3 stays and $3E8 is not turned into a number. Empty
// cells are written as empty attributes. In the mnemonic, <, & and the quote are escaped but > is
// not, and the expected bytes depend on that.
TEST(FrameListFile, ReceiveRowsHoldTenAttributesInOrderAndTextsAsHeld)
{
    const FrameList list = make_frames(receive_schema(),
                                       {{"0x1F805", " 3", "Y", "N", "", "", "", "Y", "$3E8", "GNSS <pos> & \"fix\""}});
    EXPECT_EQ(frame_list_bytes(list),
              std::string("<ReceiveNMEA2000><row PGN=\"0x1F805\" SourceAddress=\" 3\" TransportProtocol=\"Y\" "
                          "FastPacket=\"N\" StartByte=\"\" NumBytes=\"\" CancelData=\"\" OnRequest=\"Y\" "
                          "OnReq_Time=\"$3E8\" Mnemonic=\"GNSS &lt;pos> &amp; &quot;fix&quot;\"/></ReceiveNMEA2000>") +
                  kComment);
}

// Both kinds of list have the root ReceiveNMEA2000, so the root does not tell them apart; the
// schema given to the loader decides how the attributes are read.
TEST(FrameListFile, TransmitUsesTheSameRootAndItsOwnEightAttributes)
{
    const FrameList list = make_frames(transmit_schema(), {{"3", "127250", "0", "", "Y", "Y", "100", "Heading"}});
    EXPECT_EQ(frame_list_bytes(list),
              std::string("<ReceiveNMEA2000><row Priority=\"3\" PGN=\"127250\" SourceAddress=\"0\" OnRequest=\"\" "
                          "DataChange=\"Y\" OnTimer=\"Y\" OnTimer_Time=\"100\" Mnemonic=\"Heading\"/></ReceiveNMEA2000>") +
                  kComment);
}

TEST(FrameListFile, EmptyListGivesARootWithoutChildren)
{
    EXPECT_EQ(frame_list_bytes(FrameList(receive_schema())), std::string("<ReceiveNMEA2000/>") + kComment);
}

struct EndCase {
    const char* name;
    const FrameListSchema* format;
    // Needs one text for every column of the schema, 10 for receive and 8 for transmit, because
    // the test indexes it up to the column count.
    std::vector<std::string> row3; // what stands in row 3, rows 1, 2 and 4 are in use
    int stored;
};

class FrameListEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(FrameListEnd, ListEndsAtTheFirstBlankKeyCell)
{
    const EndCase& c = GetParam();
    const int n = static_cast<int>(c.format->columns.size());
    FrameList list(*c.format);
    // Row 4 is filled on purpose: it shows whether the list stops at row 3 or goes on past it.
    // With a blank key in row 3 two rows are used, even if the other cells of that row hold text;
    // with a key set, all four are.
    for (int r : {1, 2, 4})
        for (int col = 1; col <= n; ++col) list.set_cell(r, col, "1");
    for (int col = 1; col <= n; ++col) list.set_cell(3, col, c.row3[static_cast<std::size_t>(col - 1)]);
    EXPECT_EQ(list.used_rows(), c.stored);
    TempDir dir;
    std::string error;
    ASSERT_TRUE(save_frame_list(dir / "f.xml", list, error)) << error;
    const FrameListLoad back = load_frame_list(dir / "f.xml", *c.format);
    EXPECT_EQ(back.list.used_rows(), c.stored);
    // The count alone would not reveal a row 4 written to the file behind a blank row 3, since
    // counting stops at the gap. So the cell itself must be blank unless all four rows were
    // stored.
    EXPECT_TRUE(is_blank(back.list.cell(4, 1)) || c.stored >= 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameListEnd,
    ::testing::Values(
        EndCase{"ReceiveBlankPgn", &receive_schema(), {" \t", "5", "Y", "Y", "0", "8", "Y", "Y", "2", "x"}, 2},
        EndCase{"ReceivePgnSet", &receive_schema(), {"7", "", "", "", "", "", "", "", "", ""}, 4},
        EndCase{"TransmitBlankPriority", &transmit_schema(), {"", "127250", "1", "Y", "Y", "Y", "9", "m"}, 2},
        EndCase{"TransmitPrioritySet", &transmit_schema(), {"3", "", "", "", "", "", "", ""}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeldCase {
    const char* name;
    const FrameListSchema* format;
    int row;                     // where the single cell is set
    int col;
    const char* text;
    // 0 when no row holds anything.
    int last_held;
};

class FrameListHeld : public ::testing::TestWithParam<HeldCase> {};

// What is left below the list decides whether OK has to ask before dropping it.
TEST_P(FrameListHeld, LastHeldRowCountsTextsAndTicksButNotClearedBoxes)
{
    const HeldCase& c = GetParam();
    FrameList list(*c.format);
    list.set_cell(c.row, c.col, c.text);
    EXPECT_EQ(list.last_held_row(), c.last_held);
}

// An N counts as nothing in a check box, such as receive column 3, but as content in a text cell,
// such as transmit column 8. Blanks and tabs alone do not count. A transmit PGN without a Priority
// is held in row 1 although the list itself is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameListHeld,
    ::testing::Values(HeldCase{"ReceiveMnemonicAlone", &receive_schema(), 7, 10, "note", 7},
                      HeldCase{"ReceiveTickAlone", &receive_schema(), 30, 3, "Y", 30},
                      HeldCase{"ReceiveClearedBox", &receive_schema(), 30, 3, "N", 0},
                      HeldCase{"ReceiveBlanksOnly", &receive_schema(), 4, 2, " \t", 0},
                      HeldCase{"TransmitPgnWithoutPriority", &transmit_schema(), 1, 2, "127250", 1},
                      HeldCase{"TransmitTextCellHoldingN", &transmit_schema(), 5, 8, "N", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameListFile, RoundTripIsByteForByte)
{
    TempDir dir;
    // Values such as "garbage" and "?!" are there because saving and loading do not judge
    // contents; range checks are a separate step. The N cells must come back as N and not as empty
    // cells.
    FrameList list = make_frames(receive_schema(), {{"129029", "0", "", "Y", "garbage", "?!", "N", "", "", "GNSS"},
                                                    {"$1F801", "255", "N", "", "", "", "", "Y", "1000", "Position"}});
    list.set_cell(3, 1, "0x1F802");
    // The UTF-8 bytes of a degree sign and a euro sign, which take two and three bytes.
    list.set_cell(3, 10, "\xC2\xB0 degrees \xE2\x82\xAC");
    std::string error;
    ASSERT_TRUE(save_frame_list(dir / "r.xml", list, error)) << error;
    // The bytes have to be read now, because the second save writes to the same file.
    const std::string first = slurp(dir / "r.xml");
    const FrameListLoad back = load_frame_list(dir / "r.xml", receive_schema());
    ASSERT_EQ(back.status, XmlLoadStatus::Loaded);
    EXPECT_EQ(back.list, list);
    ASSERT_TRUE(save_frame_list(dir / "r.xml", back.list, error)) << error;
    EXPECT_EQ(slurp(dir / "r.xml"), first);
}

TEST(FrameListFile, ReaderTakesAnyRootAnyChildNameMissingAttributesAndOnlyThirtyFrames)
{
    TempDir dir;
    std::string xml = "<?xml version=\"1.0\"?><!--x--><Whatever>text<frame Mnemonic=\"first\" PGN=\"1\"/><!--c-->";
    // Text and comments between the elements do not take up rows, so child number i lands in row
    // i. There are 40 children in all, and those after the 30th are dropped without an error.
    for (int i = 2; i <= 40; ++i) xml += "<r PGN=\"" + std::to_string(i) + "\"/>";
    xml += "</Whatever><Second/>";
    spit(dir / "t.xml", xml);
    const FrameListLoad back = load_frame_list(dir / "t.xml", receive_schema());
    ASSERT_EQ(back.status, XmlLoadStatus::Loaded) << back.message;
    EXPECT_EQ(back.list.cell(1, 1), "1");
    EXPECT_EQ(back.list.cell(1, 10), "first");
    EXPECT_EQ(back.list.cell(1, 2), "");
    EXPECT_EQ(back.list.cell(30, 1), "30");
    EXPECT_EQ(back.list.used_rows(), 30);
}

TEST(FrameListFile, MissingFileIsAnEmptyList)
{
    TempDir dir;
    const FrameListLoad back = load_frame_list(dir / "none.xml", transmit_schema());
    // A missing file has its own status, distinct from an unreadable one, and comes with a list
    // equal to a newly made one.
    EXPECT_EQ(back.status, XmlLoadStatus::Missing);
    EXPECT_EQ(back.list, FrameList(transmit_schema()));
}

TEST(FrameListFile, HostileFilesAreRefusedOrCutToThirtyRows)
{
    TempDir dir;
    // The length is given explicitly because the literal starts with a zero byte and would
    // otherwise yield an empty string.
    spit(dir / "binary.xml", std::string("\x00\xff\xfe<\x01\x02", 6) + std::string(4096, '\x07'));
    EXPECT_EQ(load_frame_list(dir / "binary.xml", receive_schema()).status, XmlLoadStatus::Malformed);

    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    spit(dir / "deep.xml", deep);
    // 100000 elements are opened and none closed. Which error is reported is left open; the load
    // only must not succeed.
    EXPECT_NE(load_frame_list(dir / "deep.xml", receive_schema()).status, XmlLoadStatus::Loaded);

    std::string many = "<R>";
    for (int i = 0; i < 10000; ++i) many += "<row PGN=\"1\" Mnemonic=\"m\"/>";
    many += "</R>";
    spit(dir / "many.xml", many);
    const FrameListLoad rows = load_frame_list(dir / "many.xml", receive_schema());
    ASSERT_EQ(rows.status, XmlLoadStatus::Loaded);
    EXPECT_EQ(rows.list.used_rows(), 30);

    spit(dir / "big.xml", "<R><row PGN=\"1\" Mnemonic=\"" + std::string(1 << 20, 'm') + "\"/></R>");
    const FrameListLoad big = load_frame_list(dir / "big.xml", receive_schema());
    ASSERT_EQ(big.status, XmlLoadStatus::Loaded);
    // There is a limit on rows but none that a text of this size meets: all 1048576 characters
    // must arrive.
    EXPECT_EQ(big.list.cell(1, 10).size(), 1u << 20);

    spit(dir / "entities.xml", "<!DOCTYPE R [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                               "<R><row PGN=\"&b;\"/></R>");
    const FrameListLoad ent = load_frame_list(dir / "entities.xml", receive_schema());
    // Fully expanded, b would be four times the eight letters of a, 32 characters. The reader may
    // refuse the file or load it, but a loaded cell must be shorter than even one expanded a; the
    // bare reference has three characters.
    if (ent.status == XmlLoadStatus::Loaded) EXPECT_LT(ent.list.cell(1, 1).size(), 8u);
}

TEST(FrameListFile, ControlCharactersInACellSurviveARoundTrip)
{
    TempDir dir;
    // XML readers normally turn a literal tab in an attribute into a blank, and XML 1.0 does not
    // allow character 1 at all. The test therefore fails if either the writer or the reader
    // follows the usual treatment without providing for these characters.
    FrameList list = make_frames(transmit_schema(), {{"1", "2", "3", "", "", "", "", "tab\there\x01"}});
    std::string error;
    ASSERT_TRUE(save_frame_list(dir / "t.xml", list, error)) << error;
    const FrameListLoad back = load_frame_list(dir / "t.xml", transmit_schema());
    ASSERT_EQ(back.status, XmlLoadStatus::Loaded) << back.message;
    EXPECT_EQ(back.list.cell(1, 8), "tab\there\x01");
}

} // namespace
