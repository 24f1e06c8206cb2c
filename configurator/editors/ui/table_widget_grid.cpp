#include "configurator/editors/ui/table_widget_grid.h"

#include "configurator/editors/project_schema.h"
#include "configurator/shell/ui/window_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

TableWidgetGrid::TableWidgetGrid(QTableWidget* table, std::vector<bool> check_column)
    : table_(table), check_column_(std::move(check_column))
{
    const int cols = static_cast<int>(check_column_.size());
    table_->setColumnCount(cols);
    for (int c = 0; c < cols; ++c) table_->setHorizontalHeaderItem(c, new QTableWidgetItem);
    for (int r = 0; r < table_->rowCount(); ++r) {
        table_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        for (int c = 0; c < cols; ++c) {
            auto* item = new QTableWidgetItem;
            if (check_column_[static_cast<std::size_t>(c)]) {
                // Ticked by click or space, never typed into.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setTextAlignment(Qt::AlignCenter);
                item->setData(Qt::CheckStateRole, Qt::Unchecked);
            } else {
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
            table_->setItem(r, c, item);
        }
    }
    if (auto* button = table_->findChild<QAbstractButton*>()) {
        corner_ = new QLabel(button);
        corner_->setObjectName(QStringLiteral("L_Corner"));
        corner_->setAlignment(Qt::AlignCenter);
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(corner_);
    }
}

int TableWidgetGrid::row_count() const
{
    return table_->rowCount() + 1;
}

int TableWidgetGrid::column_count() const
{
    return table_->columnCount() + 1;
}

std::string TableWidgetGrid::cell(int row, int col) const
{
    QString text;
    if (row == 0 && col == 0) {
        if (corner_) text = corner_->text();
    } else if (row == 0) {
        if (auto* item = table_->horizontalHeaderItem(col - 1)) text = item->text();
    } else if (col == 0) {
        if (auto* item = table_->verticalHeaderItem(row - 1)) text = item->text();
    } else if (auto* item = table_->item(row - 1, col - 1)) {
        text = item->text();
    }
    return text.toStdString();
}

void TableWidgetGrid::set_cell(int row, int col, const std::string& text)
{
    const QString value = qs(text);
    if (row == 0 && col == 0) {
        if (corner_) corner_->setText(value);
    } else if (row == 0) {
        if (auto* item = table_->horizontalHeaderItem(col - 1)) item->setText(value);
    } else if (col == 0) {
        if (auto* item = table_->verticalHeaderItem(row - 1)) item->setText(value);
    } else if (auto* item = table_->item(row - 1, col - 1)) {
        item->setText(value);
        if (is_check_column(col)) item->setData(Qt::CheckStateRole, editor_check_on(text) ? Qt::Checked : Qt::Unchecked);
    }
}

bool TableWidgetGrid::is_check_column(int col) const
{
    return col >= 1 && col <= static_cast<int>(check_column_.size()) && check_column_[static_cast<std::size_t>(col - 1)];
}

int TableWidgetGrid::current_row() const
{
    return table_->currentRow() + 1;
}

int TableWidgetGrid::current_col() const
{
    return table_->currentColumn() + 1;
}

void TableWidgetGrid::set_current(int row, int col)
{
    if (row >= 1 && col >= 1) table_->setCurrentCell(row - 1, col - 1);
}

void TableWidgetGrid::fit_column(int col)
{
    if (col >= 1) table_->resizeColumnToContents(col - 1);
}

void TableWidgetGrid::toggle_check(int row, int col)
{
    if (!is_check_column(col) || row < 1 || row >= row_count()) return;
    set_cell(row, col, editor_check_on(cell(row, col)) ? kCheckOff : kCheckOn);
}
