/*
 * Moves the cursor and edits whole rows of a frame table through the FrameGrid interface. Loops
 * over cells start at column 1, which leaves the row numbers alone, and edits refuse row 0.
 * Table_Copy_Row fills the clipboard that Table_Paste_Row later checks and writes; the caller
 * keeps both the clipboard and the Do_Copy flag.
 */
#include "configurator/editors/table_ops.h"

#include "common/text.h"

namespace {

bool is_body_row(const FrameGrid& grid, int row)
{
    return row >= 1 && row < grid.row_count();
}

void copy_row(FrameGrid& grid, int from, int to)
{
    for (int col = 1; col < grid.column_count(); ++col) grid.set_cell(to, col, grid.cell(from, col));
}

void clear_row(FrameGrid& grid, int row)
{
    for (int col = 1; col < grid.column_count(); ++col) grid.set_cell(row, col, std::string());
}

bool row_in_use(const FrameGrid& grid, int row)
{
    // Check columns are skipped, so a row holding nothing but ticks is overwritten without a
    // question.
    for (int col = 1; col < grid.column_count(); ++col)
        if (!grid.is_check_column(col) && !is_blank(grid.cell(row, col))) return true;
    return false;
}

} // namespace

bool Table_Jump_Next_Field(FrameGrid& grid, int key, bool enable_jump_field_tables)
{
    if (!enable_jump_field_tables || key != kEnterKey) return false;
    const int row = grid.current_row();
    const int col = grid.current_col();
    if (col > 0 && row > 0) {
        // With 31 rows and 11 columns, Enter goes from (3,10) to (4,1) and from (30,10) back to
        // (1,1).
        if (col < grid.column_count() - 1)
            grid.set_current(row, col + 1);
        else
            grid.set_current(row < grid.row_count() - 1 ? row + 1 : 1, 1);
    }
    return true;
}

void Table_Auto_Size_Col(FrameGrid& grid, int row, int col, bool Double_Click_Auto_Size)
{
    if (Double_Click_Auto_Size && row == 0 && col >= 0 && col < grid.column_count()) grid.fit_column(col);
}

void Table_Delete_Row(int row, FrameGrid& grid)
{
    if (!is_body_row(grid, row)) return;
    // Runs downwards so that each row is read before it is overwritten. For the last row the loop
    // does nothing and only the clearing remains.
    for (int r = row; r <= grid.row_count() - 2; ++r) copy_row(grid, r + 1, r);
    clear_row(grid, grid.row_count() - 1);
}

void Table_Insert_Row(int row, FrameGrid& grid)
{
    if (!is_body_row(grid, row)) return;
    // Runs from the bottom up; the other direction would copy `row` into every row below it.
    for (int r = grid.row_count() - 2; r >= row; --r) copy_row(grid, r, r + 1);
    clear_row(grid, row);
}

void Table_Copy_Row(const FrameGrid& grid, int row, std::vector<std::string>& SL_Copy_Row)
{
    SL_Copy_Row.clear();
    if (row < 0 || row >= grid.row_count()) return;
    for (int col = 1; col < grid.column_count(); ++col) SL_Copy_Row.push_back(grid.cell(row, col));
}

PasteResult Table_Paste_Row(FrameGrid& grid, int row, bool Do_Copy, const std::vector<std::string>& SL_Copy_Row,
                            const std::function<bool()>& confirm_overwrite)
{
    if (!Do_Copy) return PasteResult::NothingCopied;
    // Checked before the user is asked, so nobody confirms a paste that cannot happen, such as ten
    // copied cells into an eight-column table.
    if (static_cast<int>(SL_Copy_Row.size()) != grid.column_count() - 1) return PasteResult::WrongWidth;
    if (!is_body_row(grid, row)) return PasteResult::Declined;
    if (row_in_use(grid, row) && !confirm_overwrite()) return PasteResult::Declined;
    for (int col = 1; col < grid.column_count(); ++col)
        grid.set_cell(row, col, SL_Copy_Row[static_cast<std::size_t>(col - 1)]);
    return PasteResult::Pasted;
}

std::optional<Txt> paste_error_entry(PasteResult result)
{
    switch (result) {
    case PasteResult::NothingCopied: return Txt::TableNothingCopied;
    case PasteResult::WrongWidth: return Txt::TableCopyWrongWidth;
    default: return std::nullopt;
    }
}
