/*
 * Checks the rules a receive or transmit frame list must meet, and the message shown for the first
 * row that breaks one. Each table case is a handful of rows that `fill` turns into a FrameList;
 * the checker then returns either nothing or a row number with a text identifier. Two further
 * tests fill all rows, to show how the byte limit acts on receive lists and that transmit lists
 * have none. The last test goes through the wrappers that turn a failure into a sentence using a
 * language table, which has to be filled first.
 */
#include "configurator/editors/frame_checks.h"
#include "frame_rows.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Failure = std::optional<FrameCheckFailure>;

// Rows and cells count from 0 in the table and from 1 in the list, hence the + 1. Cells a row does
// not mention keep their initial state, so cases can stop at the last column that matters.
FrameList fill(const FrameListSchema& format, const Rows& rows)
{
    FrameList list(format);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            list.set_cell(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
    return list;
}

struct CheckCase {
    const char* name;
    Rows rows;
    // An empty optional means the list passes. Otherwise both the row and the text identifier must
    // match, so a case also fixes which of several broken rules is reported.
    Failure expected;
};

// Shared by both suites. Googletest needs each name to be unique within its suite and free of
// blanks and punctuation.
std::string case_name(const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; }

// Receive columns: PGN, Source, Transport, Fast, Start, Count, Cancel, OnRequest, Time, Mnemonic.
class ReceiveCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ReceiveCheck, FirstFailureWithItsRow)
{
    EXPECT_EQ(check_receive_frames(fill(receive_schema(), GetParam().rows)), GetParam().expected);
}

// Start byte and count are limited together: start 1784 with count 1 passes, while 1785 with 1
// fails on the count, since the sum may not exceed 1785. Rows without a Y in Transport or Fast
// skip both cells and need 8 bytes each. So a single frame plus 236 bytes gives exactly 244 and
// passes, and 237 gives 245 and fails at row 2. The list ends at the first blank PGN, so bad rows
// after it are not examined. CountHugeDoesNotWrap has 1 + 0x7FFFFFFF, which does not fit a signed
// 32-bit sum.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveCheck,
    ::testing::Values(
        CheckCase{"Empty", {}, std::nullopt},
        CheckCase{"PgnHexTop", {{"0x1FFFF", "0"}}, std::nullopt},
        CheckCase{"PgnDollar", {{"$1F805", "0"}}, std::nullopt},
        CheckCase{"PgnOver", {{"1", "0"}, {"1", "0"}, {"0x20000", "0"}}, FrameCheckFailure{3, Txt::ReceivePgnRange}},
        CheckCase{"PgnNegative", {{"-1", "0"}}, FrameCheckFailure{1, Txt::ReceivePgnRange}},
        CheckCase{"PgnTrailingBlank", {{"5 ", "0"}}, FrameCheckFailure{1, Txt::ReceivePgnRange}},
        CheckCase{"PgnLeadingBlank", {{" 5", "0"}}, std::nullopt},
        CheckCase{"SourceEmpty", {{"5", ""}}, FrameCheckFailure{1, Txt::ReceiveSourceAddressRange}},
        CheckCase{"Source256", {{"5", "256"}}, FrameCheckFailure{1, Txt::ReceiveSourceAddressRange}},
        CheckCase{"BlankPgnEndsList", {{"1", "0"}, {"2", "0"}, {"  ", "bad"}, {"bad", "bad"}}, std::nullopt},
        CheckCase{"SingleFrameGarbageBytes", {{"1", "0", "", "N", "zz", "-9"}}, std::nullopt},
        CheckCase{"TransportStartTop", {{"1", "0", "Y", "", "1785", "1"}}, FrameCheckFailure{1, Txt::ReceiveNumBytesRange}},
        CheckCase{"TransportStart1784", {{"1", "0", "Y", "", "1784", "1"}}, std::nullopt},
        CheckCase{"TransportStartOver", {{"1", "0", "Y", "", "1786", "1"}}, FrameCheckFailure{1, Txt::ReceiveStartByteRange}},
        CheckCase{"FastStartText", {{"1", "0", "", "Y", "abc", "1"}}, FrameCheckFailure{1, Txt::ReceiveStartByteRange}},
        CheckCase{"CountZero", {{"1", "0", "Y", "", "0", "0"}}, FrameCheckFailure{1, Txt::ReceiveNumBytesRange}},
        CheckCase{"CountEmpty", {{"1", "0", "", "Y", "0", ""}}, FrameCheckFailure{1, Txt::ReceiveNumBytesRange}},
        CheckCase{"CountHugeDoesNotWrap", {{"1", "0", "Y", "", "1", "$7FFFFFFF"}}, FrameCheckFailure{1, Txt::ReceiveNumBytesRange}},
        CheckCase{"BothTicksAreMultiPacket", {{"1", "0", "Y", "Y", "0", "244"}}, std::nullopt},
        CheckCase{"LowerCaseTickIsNoTick", {{"1", "0", "y", "", "bad", "bad"}}, std::nullopt},
        CheckCase{"SumOver244", {{"1", "0"}, {"2", "0", "Y", "", "0", "237"}}, FrameCheckFailure{2, Txt::ReceiveProfibusBytesRange}},
        CheckCase{"SumExactly244", {{"1", "0"}, {"2", "0", "Y", "", "0", "236"}}, std::nullopt},
        CheckCase{"RequestTime1", {{"1", "0", "", "", "", "", "", "Y", "1"}}, FrameCheckFailure{1, Txt::ReceiveTimeRange}},
        CheckCase{"RequestTime2", {{"1", "0", "", "", "", "", "", "Y", "2"}}, std::nullopt},
        CheckCase{"RequestTimeTop", {{"1", "0", "", "", "", "", "", "Y", "10000000"}}, std::nullopt},
        CheckCase{"RequestTimeOver", {{"1", "0", "", "", "", "", "", "Y", "10000001"}}, FrameCheckFailure{1, Txt::ReceiveTimeRange}},
        CheckCase{"NoRequestAnyTime", {{"1", "0", "", "", "", "", "", "N", "soon"}}, std::nullopt},
        CheckCase{"SumCheckedBeforeTime", {{"1", "0", "Y", "", "0", "245", "", "Y", "0"}}, FrameCheckFailure{1, Txt::ReceiveProfibusBytesRange}}),
    case_name);

// Sharing a name with the parameterized suite causes no clash, as that one is registered with the
// prefix "Cases/".
TEST(ReceiveCheck, ThirtySingleFramesNeed240BytesAndPass)
{
    FrameList list(receive_schema());
    // Transport and Fast stay empty, so each row counts as a single frame: 30 x 8 = 240 bytes,
    // just under the limit of 244. A full list of single frames can therefore never fail on the
    // byte sum.
    for (int r = 1; r <= kFrameRows; ++r) {
        list.set_cell(r, 1, std::to_string(r));
        list.set_cell(r, 2, "0");
    }
    EXPECT_EQ(check_receive_frames(list), std::nullopt);
}

// Transmit columns: Priority, PGN, Source, OnRequest, DataChange, OnTimer, Time, Mnemonic.
class TransmitCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(TransmitCheck, FirstFailureWithItsRow)
{
    EXPECT_EQ(check_transmit_frames(fill(transmit_schema(), GetParam().rows)), GetParam().expected);
}

// Priority is the key column here, so a blank Priority ends the list and the 99 after it is not
// reached, whereas a blank PGN is an error. Time is examined only with OnTimer set to Y; ticks in
// OnRequest and DataChange do not count. The lowest accepted time is 1, against 2 for receive
// rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransmitCheck,
    ::testing::Values(
        CheckCase{"Empty", {}, std::nullopt},
        CheckCase{"Priority7", {{"7", "1", "0"}}, std::nullopt},
        CheckCase{"Priority8", {{"1", "1", "0"}, {"8", "1", "0"}}, FrameCheckFailure{2, Txt::TransmitPriorityRange}},
        CheckCase{"PriorityHex", {{"$7", "1", "0"}}, std::nullopt},
        CheckCase{"BlankPgn", {{"3", "", "0"}}, FrameCheckFailure{1, Txt::TransmitPgnRange}},
        CheckCase{"PgnOver", {{"3", "0x20000", "0"}}, FrameCheckFailure{1, Txt::TransmitPgnRange}},
        CheckCase{"SourceOver", {{"3", "1", "256"}}, FrameCheckFailure{1, Txt::TransmitSourceAddressRange}},
        CheckCase{"BlankPriorityEndsList", {{"3", "1", "0"}, {" ", "1", "0"}, {"99"}}, std::nullopt},
        CheckCase{"TimerTime0", {{"3", "1", "0", "", "", "Y", "0"}}, FrameCheckFailure{1, Txt::TransmitTimeRange}},
        CheckCase{"TimerTime1", {{"3", "1", "0", "", "", "Y", "1"}}, std::nullopt},
        CheckCase{"TimerTimeEmpty", {{"3", "1", "0", "", "", "Y", ""}}, FrameCheckFailure{1, Txt::TransmitTimeRange}},
        CheckCase{"TimerTimeOver", {{"3", "1", "0", "", "", "Y", "10000001"}}, FrameCheckFailure{1, Txt::TransmitTimeRange}},
        CheckCase{"NoTimerAnyTime", {{"3", "1", "0", "Y", "Y", "N", "not a number"}}, std::nullopt}),
    case_name);

TEST(TransmitCheck, ThirtyFramesPassWithoutAByteLimit)
{
    FrameList list(transmit_schema());
    for (int r = 1; r <= kFrameRows; ++r) {
        list.set_cell(r, 1, "3");
        // Gives PGNs from 126001 upwards, well below the top value 0x1FFFF (131071), so no row can
        // fail on its range.
        list.set_cell(r, 2, std::to_string(126000 + r));
        list.set_cell(r, 3, "0");
    }
    EXPECT_EQ(check_transmit_frames(list), std::nullopt);
}

TEST(FrameCheckMessage, PrefixRowAndTextRunTogether)
{
    LangTable table;
    // Loads the default texts that the expected sentences are made of; it must come before the
    // checks that use the table.
    table.Default_Lang_Table();
    // 0x20000 is one more than the highest PGN, and the two valid rows before it make the row
    // number in the sentence 3. A list that passes gives no text at all, as the last check shows.
    EXPECT_EQ(Controllo_dati_Receive(fill(receive_schema(), {{"1", "0"}, {"1", "0"}, {"0x20000", "0"}}), table),
              "Error in row 3!! PGN must be between 0x00000 and 0x1FFFF");
    EXPECT_EQ(Controllo_dati_Transmit(fill(transmit_schema(), {{"3", "1", "0", "", "", "Y", "0"}}), table),
              "Error in row 1!! Time(ms) must be between 0 and 10000000ms");
    EXPECT_EQ(Controllo_dati_Receive(FrameList(receive_schema()), table), std::nullopt);
}

} // namespace
