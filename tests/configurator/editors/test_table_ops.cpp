/*
 * Checks the row operations of the editor tables against a grid held in memory. MemoryGrid
 * implements the FrameGrid interface that the operations work through, so a test fills the grid,
 * runs operations on it and compares whole rows with those built by filled() and empty_row(). A
 * data cell's text "row.column" shows where it came from once rows have moved, while the number in
 * column 0 has to stay with its position. Parameterised tests cover the Enter key, column fitting
 * and pasting; plain tests cover deleting, inserting and copying.
 */
#include "configurator/editors/table_ops.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A plain grid: header row 0 and number column 0 filled as the windows fill them.
class MemoryGrid final : public FrameGrid {
public:
    // The cells must be allocated before the first set_cell, which writes straight into the
    // vector. The header loop starts at column 0 and the number loop at row 1, so the corner cell
    // keeps "H0".
    MemoryGrid(int rows, int cols, std::set<int> checks) : rows_(rows), cols_(cols), checks_(std::move(checks))
    {
        cells_.assign(static_cast<std::size_t>(rows * cols), std::string());
        for (int c = 0; c < cols; ++c) set_cell(0, c, "H" + std::to_string(c));
        for (int r = 1; r < rows; ++r) set_cell(r, 0, std::to_string(r));
    }
    int row_count() const override { return rows_; }
    int column_count() const override { return cols_; }
    std::string cell(int r, int c) const override { return cells_[idx(r, c)]; }
    void set_cell(int r, int c, const std::string& t) override { cells_[idx(r, c)] = t; }
    bool is_check_column(int c) const override { return checks_.count(c) != 0; }
    int current_row() const override { return row_; }
    int current_col() const override { return col_; }
    void set_current(int r, int c) override { row_ = r, col_ = c; }
    // Records the call instead of measuring anything, so a test can see which columns were fitted
    // and in what order.
    void fit_column(int c) override { fitted.push_back(c); }

    // Row r filled with "r.c" in every data column.
    void fill_row(int r)
    {
        for (int c = 1; c < cols_; ++c) set_cell(r, c, std::to_string(r) + "." + std::to_string(c));
    }
    void fill_all()
    {
        for (int r = 1; r < rows_; ++r) fill_row(r);
    }
    std::vector<std::string> row(int r) const
    {
        std::vector<std::string> out;
        for (int c = 0; c < cols_; ++c) out.push_back(cell(r, c));
        return out;
    }
    std::vector<int> fitted;

private:
    // Row-major position: with 11 columns, cell (2, 3) is element 2 * 11 + 3 = 25. Nothing checks
    // the range here, so r and c must lie inside the grid.
    std::size_t idx(int r, int c) const { return static_cast<std::size_t>(r * cols_ + c); }
    int rows_, cols_;
    std::set<int> checks_;
    std::vector<std::string> cells_;
    int row_ = 1, col_ = 1;
};

// The receive table's shape: 31 rows, 11 columns, ticks in 3, 4, 7, 8.
MemoryGrid receive_grid() { return MemoryGrid(31, 11, {3, 4, 7, 8}); }

// Builds the row that fill_row() leaves behind, number column included: filled(4, 11) is "4",
// "4.1" up to "4.10", eleven strings in all.
std::vector<std::string> filled(int r, int cols)
{
    std::vector<std::string> out{std::to_string(r)};
    for (int c = 1; c < cols; ++c) out.push_back(std::to_string(r) + "." + std::to_string(c));
    return out;
}

// A blanked row still carries its number, so element 0 is set and the other cells stay empty. This
// needs cols to be at least 1.
std::vector<std::string> empty_row(int r, int cols)
{
    std::vector<std::string> out(static_cast<std::size_t>(cols));
    out[0] = std::to_string(r);
    return out;
}

// ---- Enter -----------------------------------------------------------------

struct JumpCase {
    const char* name;
    bool enabled;
    int key, row, col;
    // The expected return value: true means the key was consumed and must not reach the table's
    // own handling.
    bool swallowed;
    int to_row, to_col;
};

class JumpNextField : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpNextField, MovesAndSwallows)
{
    const JumpCase& c = GetParam();
    MemoryGrid g = receive_grid();
    g.set_current(c.row, c.col);
    EXPECT_EQ(Table_Jump_Next_Field(g, c.key, c.enabled), c.swallowed);
    EXPECT_EQ(g.current_row(), c.to_row);
    EXPECT_EQ(g.current_col(), c.to_col);
}

// The last body cell of this grid is (30, 10). Enter at (5, 10) therefore goes to (6, 1), and at
// (30, 10) it wraps to (1, 1), never into the header row or the number column. On those fixed
// cells the key is still swallowed but the cursor stays where it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, JumpNextField,
    ::testing::Values(JumpCase{"NextColumn", true, 13, 5, 3, true, 5, 4},
                      JumpCase{"LastColumnToNextRow", true, 13, 5, 10, true, 6, 1},
                      JumpCase{"LastCellWrapsToRowOne", true, 13, 30, 10, true, 1, 1},
                      JumpCase{"SwitchOffLeavesEnterToTheTable", false, 13, 5, 10, false, 5, 10},
                      JumpCase{"OtherKeyGoesOn", true, 'a', 5, 3, false, 5, 3},
                      JumpCase{"OnFixedColumnOnlySwallowed", true, 13, 5, 0, true, 5, 0},
                      JumpCase{"OnHeaderOnlySwallowed", true, 13, 0, 4, true, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- auto size ---------------------------------------------------------------

struct SizeCase {
    bool enabled;
    int row, col;
    // The columns expected to be fitted; an empty list means that fit_column must not be called.
    std::vector<int> fitted;
};

class AutoSizeCol : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AutoSizeCol, OnlyHeaderClicksWithTheSwitchOn)
{
    MemoryGrid g = receive_grid();
    Table_Auto_Size_Col(g, GetParam().row, GetParam().col, GetParam().enabled);
    EXPECT_EQ(g.fitted, GetParam().fitted);
}

// Row 3 is a body row, so a click there fits nothing even with the switch on. Column 0 of the
// header counts like the others and is fitted.
INSTANTIATE_TEST_SUITE_P(Cases, AutoSizeCol,
                         ::testing::Values(SizeCase{true, 0, 8, {8}}, SizeCase{true, 3, 8, {}},
                                           SizeCase{false, 0, 8, {}}, SizeCase{true, 0, 0, {0}}));

// ---- delete / insert -----------------------------------------------------------

TEST(DeleteRow, FirstRowOfAFullListMovesTheRestUp)
{
    MemoryGrid g = receive_grid();
    g.fill_all();
    Table_Delete_Row(1, g);
    // Row 1 must now hold "2.1" to "2.10" and row 29 the texts of row 30, which leaves the last
    // row with nothing to take over.
    for (int r = 1; r <= 29; ++r) {
        std::vector<std::string> expected = filled(r + 1, 11);
        expected[0] = std::to_string(r); // numbers stay by position
        EXPECT_EQ(g.row(r), expected) << r;
    }
    // The freed last row must be blanked, not left as a second copy of what moved up to row 29.
    EXPECT_EQ(g.row(30), empty_row(30, 11));
    EXPECT_EQ(g.row(0), MemoryGrid(31, 11, {}).row(0));
}

TEST(InsertRow, AtRowFiveLosesRowThirtyAndLeavesRowFiveEmpty)
{
    MemoryGrid g = receive_grid();
    g.fill_all();
    Table_Insert_Row(5, g);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.row(r), filled(r, 11));
    EXPECT_EQ(g.row(5), empty_row(5, 11));
    // Row 6 must hold the texts of row 5 and row 30 those of row 29; the old texts of row 30 have
    // no place left and are dropped.
    for (int r = 6; r <= 30; ++r) {
        std::vector<std::string> expected = filled(r - 1, 11);
        expected[0] = std::to_string(r); // numbers stay by position
        EXPECT_EQ(g.row(r), expected) << r;
    }
}

TEST(DeleteInsertRow, AtTheLastRowBothOnlyBlankIt)
{
    // Both operations share one signature, so the same checks run for each on a fresh grid. At row
    // 30 no row lies below, so nothing can move up or down.
    for (void (*operation)(int, FrameGrid&) : {&Table_Delete_Row, &Table_Insert_Row}) {
        MemoryGrid g = receive_grid();
        g.fill_all();
        operation(30, g);
        EXPECT_EQ(g.row(29), filled(29, 11));
        EXPECT_EQ(g.row(30), empty_row(30, 11));
    }
}

TEST(DeleteInsertRow, RowsOutsideTheBodyChangeNothing)
{
    // The body is rows 1 to 30: 0 is the header, and -1 and 31 lie just outside the grid on either
    // side.
    for (int row : {-1, 0, 31}) {
        MemoryGrid g = receive_grid();
        g.fill_all();
        // A full copy of the grid, cells included, so later changes to g do not show in it.
        const MemoryGrid before = g;
        Table_Delete_Row(row, g);
        Table_Insert_Row(row, g);
        for (int r = 0; r < 31; ++r) EXPECT_EQ(g.row(r), before.row(r)) << row;
    }
}

// ---- copy / paste -------------------------------------------------------------

TEST(CopyRow, TakesColumnsOneToLastInOrder)
{
    MemoryGrid g = receive_grid();
    g.fill_row(4);
    // The old entry proves that copying replaces the clipboard's content and does not append to
    // it.
    std::vector<std::string> clip{"old"};
    Table_Copy_Row(g, 4, clip);
    const std::vector<std::string> row4 = filled(4, 11);
    EXPECT_EQ(clip, std::vector<std::string>(row4.begin() + 1, row4.end()));
    // Row 7 was never filled, so the copy is ten empty strings: an empty row still yields a
    // clipboard of full width.
    Table_Copy_Row(g, 7, clip);
    EXPECT_EQ(clip, std::vector<std::string>(10));
}

struct PasteCase {
    const char* name;
    bool do_copy;
    int clip_width;                                    // cells in the clipboard
    std::vector<std::pair<int, std::string>> target;   // cells of row 2 before the paste
    bool answer;                                       // Yes / No to the question
    PasteResult result;
    bool asked;
};

class PasteRow : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteRow, AsksOnlyForUsedTextCells)
{
    const PasteCase& c = GetParam();
    MemoryGrid g = receive_grid();
    for (const auto& [col, text] : c.target) g.set_cell(2, col, text);
    const std::vector<std::string> before = g.row(2);
    std::vector<std::string> clip;
    // The third cell is left empty on purpose. It lands in column 3, so where the target holds a
    // tick there, the paste has to clear it.
    for (int i = 1; i <= c.clip_width; ++i) clip.push_back(i == 3 ? "" : "c" + std::to_string(i));
    bool asked = false;
    // The question is a callback; the flag it sets shows whether the operation asked at all, apart
    // from what the answer was.
    const PasteResult result = Table_Paste_Row(g, 2, c.do_copy, clip, [&] {
        asked = true;
        return c.answer;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(asked, c.asked);
    // A paste replaces columns 1 to 10 and leaves the row's number "2" alone. Any other result
    // must leave the row exactly as it was.
    if (result == PasteResult::Pasted) {
        std::vector<std::string> expected{"2"};
        expected.insert(expected.end(), clip.begin(), clip.end());
        EXPECT_EQ(g.row(2), expected);
    } else {
        EXPECT_EQ(g.row(2), before);
    }
}

// The fitting width is 10, the 11 columns less the number column. The free-row cases answer No and
// still expect a paste, which shows that the answer plays no part when the row holds nothing but
// ticks, blanks or control characters. A single letter in column 10 is enough to bring up the
// question.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteRow,
    ::testing::Values(
        PasteCase{"NotCopied", false, 10, {}, true, PasteResult::NothingCopied, false},
        PasteCase{"OtherWidth", true, 8, {}, true, PasteResult::WrongWidth, false},
        PasteCase{"NotCopiedWinsOverWidth", false, 8, {}, true, PasteResult::NothingCopied, false},
        PasteCase{"FreeRow", true, 10, {}, false, PasteResult::Pasted, false},
        PasteCase{"OnlyTicksIsFree", true, 10, {{3, "Y"}, {4, "N"}, {7, "Y"}, {8, "Y"}}, false, PasteResult::Pasted, false},
        PasteCase{"BlanksAndControlsAreFree", true, 10, {{2, " \t "}, {10, "\r\n"}}, false, PasteResult::Pasted, false},
        PasteCase{"MnemonicAloneAsksYes", true, 10, {{10, "x"}}, true, PasteResult::Pasted, true},
        PasteCase{"MnemonicAloneAsksNo", true, 10, {{10, "x"}}, false, PasteResult::Declined, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasteRow, AnEmptyCopyEmptiesAUsedRowTicksIncluded)
{
    MemoryGrid g = receive_grid();
    std::vector<std::string> clip;
    Table_Copy_Row(g, 9, clip);
    // The target is filled after the copy and has text in its cells, so the paste depends on the
    // Yes answer given below.
    g.fill_row(2);
    g.set_cell(2, 3, "Y");
    EXPECT_EQ(Table_Paste_Row(g, 2, true, clip, [] { return true; }), PasteResult::Pasted);
    EXPECT_EQ(g.row(2), empty_row(2, 11));
}

TEST(PasteRow, ErrorEntries)
{
    EXPECT_EQ(paste_error_entry(PasteResult::NothingCopied), Txt::TableNothingCopied);
    EXPECT_EQ(paste_error_entry(PasteResult::WrongWidth), Txt::TableCopyWrongWidth);
    EXPECT_EQ(paste_error_entry(PasteResult::Pasted), std::nullopt);
    EXPECT_EQ(paste_error_entry(PasteResult::Declined), std::nullopt);
}

} // namespace
