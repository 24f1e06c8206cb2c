/*
 * Runs a table of texts through split_reports and compares the number of reports, then id and data
 * one by one. The rows show the rule: a report starts at PR=, skips blanks and controls, takes up
 * to 8 characters of id, passes one separator and takes up to 16 characters of data.
 */
#include <gtest/gtest.h>

#include "cantool/link/reports.h"

namespace {

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<Report> expected;
};

bool operator==(const Report& a, const Report& b) { return a.id == b.id && a.data == b.data; }

class LinkReports : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LinkReports, SplitsAtEachMarker)
{
    const auto got = split_reports(GetParam().text);
    // Stops on a wrong count, because the loop below indexes expected by the size of got.
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, GetParam().expected[i].id) << i;
        EXPECT_EQ(got[i].data, GetParam().expected[i].data) << i;
    }
}

// In ShortReportReadsOnIntoTheNext the first data is 3030, PR= and 220559FF, 15 characters without
// the blank that follows. The second report is still found, so the search for markers also covers
// text already taken as data.
INSTANTIATE_TEST_SUITE_P(
    Link, LinkReports,
    ::testing::Values(
        SplitCase{"NoMarker", "220559FF 3034313030303030\r\n", {}},
        SplitCase{"Empty", "", {}},
        SplitCase{"One", "PR=220559FF 3034313030303030\r\n", {{"220559FF", "3034313030303030"}}},
        SplitCase{"TextBeforeFirstIsNotAReport",
                  "garbage PR=220559FF 3034313030303030",
                  {{"220559FF", "3034313030303030"}}},
        SplitCase{"LeadingBlanksAndControls",
                  "PR=\r\n \t220559FF:303431303030303012345\r\n",
                  {{"220559FF", "3034313030303030"}}},
        SplitCase{"Two",
                  "PR=12345678 1111111111111111\r\nPR=220559FF 2222222222222222\r\n",
                  {{"12345678", "1111111111111111"}, {"220559FF", "2222222222222222"}}},
        SplitCase{"ShortReportReadsOnIntoTheNext",
                  "PR=220559FF 3030PR=220559FF 2222222222222222",
                  {{"220559FF", "3030PR=220559FF"}, {"220559FF", "2222222222222222"}}},
        SplitCase{"CutShort", "PR=2205", {{"2205", ""}}},
        SplitCase{"MarkerAtEnd", "PR=220559FF 3034313030303030PR=", {{"220559FF", "3034313030303030"}, {"", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
