#pragma once
#include "configurator/editors/table_ops.h"

#include <vector>

class QLabel;
class QTableWidget;

// A frame table on a QTableWidget: the widget's horizontal header is row 0,
// its vertical header (the row numbers) column 0, so both stay in place while
// the body scrolls. Body cell (r, c) is widget cell (r - 1, c - 1). The
// header of column 0 ("N°") is a label in the widget's corner.
class TableWidgetGrid final : public FrameGrid {
public:
    // Makes every header and body item of the widget; `check_column` per
    // data column 1 … N.
    TableWidgetGrid(QTableWidget* table, std::vector<bool> check_column);

    int row_count() const override;
    int column_count() const override;
    std::string cell(int row, int col) const override;
    void set_cell(int row, int col, const std::string& text) override;
    bool is_check_column(int col) const override;
    int current_row() const override;
    int current_col() const override;
    void set_current(int row, int col) override;
    void fit_column(int col) override;

    // "Y" ↔ "N"; an empty cell becomes "Y".
    void toggle_check(int row, int col);

    QLabel* corner() const { return corner_; }

private:
    QTableWidget* table_;
    QLabel* corner_ = nullptr;
    std::vector<bool> check_column_;
};
