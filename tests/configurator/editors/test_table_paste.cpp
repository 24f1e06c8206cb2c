/*
 * Checks both halves of pasting a block of cells: turning tab-separated text into rows of cells
 * and back, and planning which cells may be written into a table. The plan keeps accepted writes
 * apart from refused cells and from those beyond the table's edges.
 */
#include "configurator/editors/table_paste.h"

#include <gtest/gtest.h>

namespace {

TEST(TablePaste, TabSeparatedTextReadsAsASpreadsheetWritesIt)
{
    EXPECT_EQ(parse_tab_separated("a\tb\r\nc\td\r\n"), (CellBlock{{"a", "b"}, {"c", "d"}}));
    // A blank line in the middle is a row with one empty cell, whereas a line end after the last
    // row adds no row.
    EXPECT_EQ(parse_tab_separated("a\n\nb"), (CellBlock{{"a"}, {""}, {"b"}}));
    EXPECT_EQ(parse_tab_separated("x\t\t\"q\"\"t\"\r"), (CellBlock{{"x", "", "q\"t"}}));
    EXPECT_TRUE(parse_tab_separated("").empty());
    const CellBlock block{{"129029", "1", "Y"}, {"", "", ""}};
    EXPECT_EQ(parse_tab_separated(to_tab_separated(block)), block);
}

TEST(TablePaste, WhatFitsIsWrittenTheRestNamed)
{
    // Receive list: 1 PGN, 2 Source, 3 TP, 4 FP, 5 Start, 6 Num, ..., 10 Mnemonic.
    const CellBlock block{{"$1F805", "1", "y", "N", "0", "20"},
                          {"x", "2", "maybe", "", "", "", "", "", "", "m", "extra", "more"},
                          {"1"}};
    // Pasting starts at row 29, column 1, and row 30 is the last. The block's third row would be
    // row 31, and its second row has 12 cells for 10 columns, hence one row and two columns
    // beyond.
    const PastePlan plan = plan_paste(block, 29, 1, receive_schema(), 30);
    EXPECT_EQ(plan.rows_beyond, 1);
    EXPECT_EQ(plan.columns_beyond, 2);
    ASSERT_EQ(plan.not_numbers.size(), 1u);
    EXPECT_EQ(plan.not_numbers[0].row, 30);
    EXPECT_EQ(plan.not_numbers[0].col, 1);
    ASSERT_EQ(plan.not_ticks.size(), 1u);
    EXPECT_EQ(plan.not_ticks[0].text, "maybe");
    EXPECT_TRUE(plan.refused_any());
    // Row 29 whole, with the tick read as "Y"; row 30 without its refused cells.
    EXPECT_EQ(plan.writes.size(), 6u + 10u - 2u);
    EXPECT_EQ(plan.writes[2].text, "Y");
    EXPECT_EQ(plan.writes.back().text, "m");

    const PastePlan fits = plan_paste({{" 7", "127250"}}, 1, 1, transmit_schema(), 30);
    EXPECT_FALSE(fits.refused_any());
    EXPECT_EQ(fits.writes.size(), 2u);
}

} // namespace
