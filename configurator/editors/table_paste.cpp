/*
 * Turns tab-separated clipboard text into a block of cells and back, and plans how a block lands
 * on a frame list. plan_paste changes no list: it returns the cells to write, those refused by
 * their column's kind, and how far the block sticks out, so the caller can report before applying
 * anything.
 */
#include "configurator/editors/table_paste.h"

#include "common/text.h"
#include "common/text_to_number.h"

#include <algorithm>

namespace {

// A cell in double quotes, as spreadsheets write one holding a tab, a line
// break or a quote; the quotes inside are doubled.
std::string unquote(std::string_view cell)
{
    if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') return std::string(cell);
    std::string out;
    for (std::size_t i = 1; i + 1 < cell.size(); ++i) {
        out += cell[i];
        // Skips the second quote of a doubled pair, so "a""b" inside its outer quotes gives a"b.
        // The bound keeps the closing quote from being taken as half of a pair.
        if (cell[i] == '"' && i + 2 < cell.size() && cell[i + 1] == '"') ++i;
    }
    return out;
}

std::vector<std::string> split_cells(std::string_view line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    // Yields at least one cell: an empty line gives one empty cell, and a trailing tab adds an
    // empty last one.
    while (true) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(unquote(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return cells;
}

} // namespace

CellBlock parse_tab_separated(std::string_view text)
{
    CellBlock block;
    std::size_t start = 0;
    // A line break at the very end starts no further row, while an empty line in between does.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        block.push_back(split_cells(text.substr(start, end - start)));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return block;
}

std::string to_tab_separated(const CellBlock& block)
{
    std::string out;
    for (const auto& row : block) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c) out += '\t';
            out += row[c];
        }
        out += '\n';
    }
    return out;
}

// `left` must be at least 1, because schema.column throws for column 0; `top` is not checked
// against a lower limit.
PastePlan plan_paste(const CellBlock& block, int top, int left, const FrameListSchema& schema, int rows)
{
    PastePlan plan;
    const int columns = schema.count();
    for (std::size_t i = 0; i < block.size(); ++i) {
        const int r = top + static_cast<int>(i);
        if (r > rows) {
            // With top 29, 30 rows and a block of 4, the third line would land on row 31, so 2
            // rows are beyond.
            plan.rows_beyond = static_cast<int>(block.size() - i);
            break;
        }
        const auto& line = block[i];
        const int width = static_cast<int>(line.size());
        // The widest overhang of the rows that fit: left 9 and width 4 in 10 columns leave 2
        // beyond.
        plan.columns_beyond = std::max(plan.columns_beyond, left + width - 1 - columns);
        for (int j = 0; j < width && left + j <= columns; ++j) {
            const int c = left + j;
            std::string text = line[static_cast<std::size_t>(j)];
            switch (schema.column(c).kind) {
            case CellKind::CheckBox: {
                if (text == "y") text = kCheckOn;
                if (text == "n") text = kCheckOff;
                // An empty text passes and is written, which clears the box; anything but Y, N or
                // their lower case is listed and its cell left out of the writes.
                if (!text.empty() && text != kCheckOn && text != kCheckOff) {
                    plan.not_ticks.push_back({r, c, text});
                    continue;
                }
                break;
            }
            case CellKind::Number:
                // Trimming serves only this test: a blank text is accepted and the cell is written
                // exactly as pasted.
                if (!trim(text).empty() && !Try_Text_To_Number(text)) {
                    plan.not_numbers.push_back({r, c, text});
                    continue;
                }
                break;
            case CellKind::Text: break;
            }
            plan.writes.push_back({r, c, std::move(text)});
        }
    }
    return plan;
}
