#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "configurator/lang/txt.h"

// A frame table as the editing operations see it: row 0 is the header, column
// 0 the row numbers; neither is ever touched. The window adapts its grid
// widget to this; tests use a plain one.
class FrameGrid {
public:
    virtual ~FrameGrid() = default;
    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    virtual std::string cell(int row, int col) const = 0;
    virtual void set_cell(int row, int col, const std::string& text) = 0;
    virtual bool is_check_column(int col) const = 0;
    virtual int current_row() const = 0;
    virtual int current_col() const = 0;
    virtual void set_current(int row, int col) = 0;
    // Sets the column's width to its widest content, without extra margin;
    // measuring is the toolkit's business.
    virtual void fit_column(int col) = 0;
};

constexpr int kEnterKey = 13;

// Enter moves to the next field (the next row's first field after the last
// column, row 1 after the last row) when `enable_jump_field_tables` is on.
// Answers whether the key was swallowed: every Enter is while the switch is
// on, other keys never.
bool Table_Jump_Next_Field(FrameGrid& grid, int key, bool enable_jump_field_tables);

// A click on a header cell fits that column when `Double_Click_Auto_Size` is on.
void Table_Auto_Size_Col(FrameGrid& grid, int row, int col, bool Double_Click_Auto_Size);

// Rows below `row` move up one place; the last row becomes empty.
void Table_Delete_Row(int row, FrameGrid& grid);

// Rows from `row` move down one place (the last row's content is lost);
// `row` becomes empty.
void Table_Insert_Row(int row, FrameGrid& grid);

// Replaces the clipboard with the texts of columns 1 … N of `row`.
void Table_Copy_Row(const FrameGrid& grid, int row, std::vector<std::string>& SL_Copy_Row);

enum class PasteResult {
    Pasted,
    NothingCopied,   // no copy in this showing: Txt::TableNothingCopied
    WrongWidth,      // the clipboard holds another number of cells: Txt::TableCopyWrongWidth
    Declined         // the row was in use and the user answered No
};

// Pastes the clipboard into `row`. When a text cell of the row holds
// something (ticks don't count) `confirm_overwrite` is asked first (Txt::TableRowInUse).
PasteResult Table_Paste_Row(FrameGrid& grid, int row, bool Do_Copy, const std::vector<std::string>& SL_Copy_Row,
                            const std::function<bool()>& confirm_overwrite);

// The string-table entry of the error box for a failed paste, nothing for none.
std::optional<Txt> paste_error_entry(PasteResult result);
