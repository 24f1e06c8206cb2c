#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "configurator/editors/project_schema.h"

// Cells as tab-separated text, as spreadsheets put them on the clipboard:
// one line per row, a tab between cells.

using CellBlock = std::vector<std::vector<std::string>>;

// Lines end with LF, CR LF or CR; one line ending at the very end does not
// start another row. A cell a spreadsheet quoted ("a""b") is unquoted.
CellBlock parse_tab_separated(std::string_view text);
// The block as text: tabs between cells, LF after each row.
std::string to_tab_separated(const CellBlock& block);

struct PasteCell {
    int row = 0, col = 0; // table places, from 1
    std::string text;
};

// What a paste at (top, left) of a frame table does: the cells that fit and
// hold what their column takes, and what is refused.
struct PastePlan {
    std::vector<PasteCell> writes;
    int columns_beyond = 0;              // columns past the table's last
    int rows_beyond = 0;                 // rows past its last row
    std::vector<PasteCell> not_numbers;  // text in a number column
    std::vector<PasteCell> not_ticks;    // neither Y, N nor empty in a check-box column
    bool refused_any() const { return columns_beyond || rows_beyond || !not_numbers.empty() || !not_ticks.empty(); }
};

// A check-box cell takes "Y", "N" (either case) or nothing; a number cell a
// whole number as the editors read them, or nothing; a text cell anything.
PastePlan plan_paste(const CellBlock& block, int top, int left, const FrameListSchema& schema, int rows);
