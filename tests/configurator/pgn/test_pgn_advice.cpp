/*
 * Checks which advice a frame list earns against the small fixture database, and how that advice
 * is worded. Rows given as text are written into a FrameList, frame_list_advice turns the list
 * into kinds and row numbers, and advice_text and advice_column turn one result into a sentence
 * and a column. Receive rules are driven from a table of cases; transmit rules, wording and the
 * empty database have tests of their own.
 */
#include "configurator/pgn/frame_list_advice.h"
#include "configurator/pgn/pgn_fixture.h"

#include <gtest/gtest.h>

namespace {

struct ReceiveCase {
    const char* name;
    std::vector<std::vector<std::string>> rows; // PGN, Source, TP, FP, Start, Num
    std::vector<std::pair<AdviceKind, int>> expected; // kind and row, in order
};

// Builds a receive list from rows of text. Rows may be shorter than the schema; cells that are not
// given are left as the new list has them.
FrameList receive_list(const std::vector<std::vector<std::string>>& rows)
{
    FrameList list(receive_schema());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            list.set_cell(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
    // Cells are addressed from 1, hence the added one: rows[0][3] lands in row 1, column 4, the
    // Fast Packet tick.
    return list;
}

class ReceiveAdvice : public ::testing::TestWithParam<ReceiveCase> {};

TEST_P(ReceiveAdvice, FollowsTheRules)
{
    // The whole sequence is compared, so an extra, missing or reordered piece of advice fails the
    // case.
    const auto advice = frame_list_advice(receive_list(GetParam().rows), ListKind::Receive, small_database());
    std::vector<std::pair<AdviceKind, int>> got;
    for (const Advice& a : advice) got.emplace_back(a.kind, a.row);
    EXPECT_EQ(got, GetParam().expected);
}

// Start 20 plus 9 bytes reaches 29, past the 28 of 129038, while 20 plus 8 just fits. With neither
// protocol ticked, 7 and 9 on an 8-byte PGN give no advice. Hexadecimal and decimal name the same
// PGN: 0x1F112 is 127250, so row 3 repeats row 1, while row 2 differs by its source. 65280 has two
// definitions, but both are single-frame, so the frame type is still known. The 129029 after a
// blank PGN is not looked at, though alone it would be advised on.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiveAdvice,
    ::testing::Values(
        ReceiveCase{"FastWithoutMultiPacket", {{"129029", "3", "N", "N"}}, {{AdviceKind::FastAlone, 1}}},
        ReceiveCase{"FastWithFastPacket", {{"129029", "3", "", "Y", "0", "20"}}, {}},
        ReceiveCase{"FastWithTransport", {{"0x1F805", "3", "Y", "", "4", "16"}}, {}},
        ReceiveCase{"SingleWithFastPacket", {{"127250", "1", "N", "Y", "0", "8"}}, {{AdviceKind::SingleMulti, 1}}},
        ReceiveCase{"SingleWithTransport", {{"127250", "1", "Y", "N", "0", "8"}}, {{AdviceKind::SingleMulti, 1}}},
        ReceiveCase{"SingleAlone", {{"127250", "1"}}, {}},
        ReceiveCase{"PastFixedLength", {{"129038", "1", "N", "Y", "20", "9"}}, {{AdviceKind::PastLength, 1}}},
        ReceiveCase{"UpToFixedLength", {{"129038", "1", "N", "Y", "20", "8"}}, {}},
        ReceiveCase{"SingleFrameBytesAreNotStartAndCount", {{"127250", "1", "N", "N", "7", "9"}}, {}},
        ReceiveCase{"VariableLengthHasNoLimit", {{"129029", "1", "N", "Y", "100", "50"}}, {}},
        ReceiveCase{"UnknownPgnNoAdvice", {{"61184", "1", "N", "Y", "0", "20"}, {"12345", "1"}}, {}},
        ReceiveCase{"ProprietaryIsAmbiguousButAgrees", {{"65280", "1", "N", "Y", "0", "8"}}, {{AdviceKind::SingleMulti, 1}}},
        ReceiveCase{"DuplicatePgnAndSource",
                    {{"127250", "1"}, {"127250", "2"}, {"0x1F112", "1"}},
                    {{AdviceKind::Duplicate, 3}}},
        ReceiveCase{"ListEndsAtBlankPgn", {{"127250", "1"}, {"", ""}, {"129029", "3"}}, {}},
        ReceiveCase{"InvalidRowsAreLeftToTheCheck", {{"0x20000", "1"}, {"129029", "256"}, {"abc", "1"}}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(TransmitAdvice, FastPgnAndDuplicates)
{
    FrameList list(transmit_schema());
    // Column 1 is the priority and column 2 the PGN. Row 3 repeats row 1 in everything but
    // priority and counts as a duplicate; row 4 differs in its third cell and does not.
    const std::vector<std::vector<std::string>> rows = {
        {"2", "127250", "0"}, {"3", "129029", "0"}, {"6", "127250", "0"}, {"6", "127250", "1"}};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            list.set_cell(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
    const auto advice = frame_list_advice(list, ListKind::Transmit, small_database());
    ASSERT_EQ(advice.size(), 2u);
    EXPECT_EQ(advice[0].kind, AdviceKind::TransmitFast);
    EXPECT_EQ(advice[0].row, 2);
    EXPECT_EQ(advice_column(advice[0], ListKind::Transmit), 2);
    EXPECT_EQ(advice[1].kind, AdviceKind::Duplicate);
    EXPECT_EQ(advice[1].row, 3) << "priority does not tell two frames apart";
    EXPECT_EQ(advice[1].first_row, 1);
}

TEST(AdviceText, NamesThePgnAndTheRows)
{
    const PgnDatabase db = small_database();
    LangTable table;
    table.Default_Lang_Table();
    // Each row sets off one rule. Row 3 ticks Fast Packet, so the repeated PGN and source are all
    // that is left to report.
    const auto advice = frame_list_advice(
        receive_list({{"129029", "3"}, {"129038", "1", "N", "Y", "20", "9"}, {"129029", "3", "N", "Y", "0", "8"}}),
        ListKind::Receive, db);
    ASSERT_EQ(advice.size(), 3u);
    EXPECT_EQ(advice_text(advice[0], db, table),
              "row 1: 129029 GNSS Position Data is a fast-packet PGN, but neither Fast Packet nor Transport "
              "Protocol is ticked: only the first frame of each message would reach PROFIBUS, and its first byte "
              "is a frame counter, not data");
    EXPECT_EQ(advice_text(advice[1], db, table),
              "row 2: Start Byte + Num Bytes reaches byte 29, past the 28-byte length of 129038 AIS Class A "
              "Position Report");
    EXPECT_EQ(advice_column(advice[1], ListKind::Receive), 6);
    EXPECT_EQ(advice_text(advice[2], db, table),
              "row 3: 129029 GNSS Position Data with source address 3 is already in row 1");
}

TEST(Advice, NoneWithoutADatabase)
{
    // The same row earns FastAlone with the fixture database, so the empty result comes from the
    // missing definitions.
    const auto advice = frame_list_advice(receive_list({{"129029", "3"}}), ListKind::Receive, PgnDatabase{});
    EXPECT_TRUE(advice.empty());
}

} // namespace
