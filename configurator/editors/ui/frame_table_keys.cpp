// The frame table's keys: Delete, and copying and pasting cells as
// tab-separated text, so that rows move to and from a spreadsheet.
#include "configurator/editors/table_paste.h"
#include "configurator/editors/ui/frame_list_window.h"
#include "configurator/editors/ui/table_widget_grid.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTableWidget>

#include <algorithm>

namespace {

// The bounding box of the selection in table places (from 1), or the
// current cell alone.
struct Box {
    // By default the bottom lies above the top, so loops over an untouched box run zero times.
    int top = 0, left = 0, bottom = -1, right = -1;
};

// Works on Qt's places, which start at 0, and returns grid places. With neither a selection nor a
// current cell, the empty default box comes back.
Box selection_box(const QTableWidget* table)
{
    Box box;
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    if (ranges.isEmpty()) {
        if (table->currentRow() < 0 || table->currentColumn() < 0) return box;
        box.top = box.bottom = table->currentRow() + 1;
        box.left = box.right = table->currentColumn() + 1;
        return box;
    }
    // Starts from the first range, since the default zeros would win every std::min. Qt rows 1 to
    // 2 and columns 0 to 3 become top 2, left 1, bottom 3, right 4.
    box = {ranges[0].topRow() + 1, ranges[0].leftColumn() + 1, ranges[0].bottomRow() + 1, ranges[0].rightColumn() + 1};
    for (const QTableWidgetSelectionRange& r : ranges) {
        box.top = std::min(box.top, r.topRow() + 1);
        box.left = std::min(box.left, r.leftColumn() + 1);
        box.bottom = std::max(box.bottom, r.bottomRow() + 1);
        box.right = std::max(box.right, r.rightColumn() + 1);
    }
    return box;
}

} // namespace

void FrameListWindow::clear_selected_cells()
{
    commit_open_edit();
    const QList<QTableWidgetItem*> items = sga->selectedItems();
    // With nothing selected, Delete still empties the current cell.
    if (items.isEmpty()) {
        grid_->set_cell(grid_->current_row(), grid_->current_col(), std::string());
        return;
    }
    for (const QTableWidgetItem* item : items) grid_->set_cell(item->row() + 1, item->column() + 1, std::string());
}

// An empty box gives an empty block. Reading through the grid yields the cell's full text, not the
// shortened one the delegate draws.
QString FrameListWindow::selected_cells_text() const
{
    const Box box = selection_box(sga);
    CellBlock block;
    for (int r = box.top; r <= box.bottom; ++r) {
        std::vector<std::string> row;
        for (int c = box.left; c <= box.right; ++c) row.push_back(grid_->cell(r, c));
        block.push_back(std::move(row));
    }
    return qs(to_tab_separated(block));
}

void FrameListWindow::paste_text(const QString& text)
{
    commit_open_edit();
    // Without a current cell the paste starts at the first row and column, never in the header or
    // the row numbers.
    const int top = std::max(1, grid_->current_row());
    const int left = std::max(1, grid_->current_col());
    // The whole paste is planned before a cell is written. The last argument leaves out the header
    // row, which row_count includes.
    const PastePlan plan =
        plan_paste(parse_tab_separated(text.toStdString()), top, left, *kind_.schema, grid_->row_count() - 1);
    for (const PasteCell& cell : plan.writes) grid_->set_cell(cell.row, cell.col, cell.text);
    if (!plan.refused_any()) return;

    // Say what was left out; what the list held there before stays.
    const auto fill = [this](Txt entry, std::initializer_list<QString> values) {
        QString t = qs(state_.text(entry));
        int n = 1;
        for (const QString& v : values) t.replace(QStringLiteral("%") + QString::number(n++), v);
        return t;
    };
    // The headers start with the row-number column, so a grid column is its own index here, with
    // no "- 1".
    const auto header = [this](int col) { return qs(state_.text(kind_.headers[static_cast<std::size_t>(col)])); };
    QStringList lines{qs(state_.text(Txt::PasteRefused))};
    if (plan.columns_beyond > 0) lines << fill(Txt::PasteColumnsBeyond, {QString::number(plan.columns_beyond)});
    if (plan.rows_beyond > 0) lines << fill(Txt::PasteRowsBeyond, {QString::number(plan.rows_beyond)});
    // Each refused cell gets a line of its own with its row, column header and text, so the user
    // can find it.
    for (const PasteCell& cell : plan.not_numbers)
        lines << fill(Txt::PasteNotNumber, {QString::number(cell.row), header(cell.col), qs(cell.text)});
    for (const PasteCell& cell : plan.not_ticks)
        lines << fill(Txt::PasteNotTick, {QString::number(cell.row), header(cell.col), qs(cell.text)});
    dialogs_.error(this, lines.join(QLatin1Char('\n')));
}

// True means the key is used up, and eventFilter then keeps it from the table. Delete counts only
// without modifiers, so Shift+Delete is passed on.
bool FrameListWindow::table_key(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        clear_selected_cells();
        return true;
    }
    // Matching the standard key accepts whatever the platform binds to copying, not just one fixed
    // combination.
    if (key->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selected_cells_text());
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        paste_text(QApplication::clipboard()->text());
        return true;
    }
    return false;
}
