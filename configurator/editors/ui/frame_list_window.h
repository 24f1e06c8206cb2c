#pragma once
#include "configurator/editors/frame_list.h"
#include "configurator/shell/ui/configurator_window.h"
#include "configurator/shell/ui/window_style.h"

#include "configurator/lang/txt.h"

#include <QColor>
#include <array>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;
class TableWidgetGrid;
class LangTable;
struct AppState;
class Dialogs;

// What sets the receive and the transmit list windows apart.
struct FrameWindowKind {
    const FrameListSchema* schema = nullptr;
    std::filesystem::path AppState::*file = nullptr;
    Txt caption = Txt::None, description = Txt::None;
    // OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row: captions and hints.
    std::array<Txt, 6> button_captions{}, button_hints{};
    // Column headers 0 (the row numbers) … N, and the hints of columns 1 … N.
    std::vector<Txt> headers, header_hints;
    Txt delete_question = Txt::None;
    int client_width = 0;
    std::vector<int> widths;     // columns 0 … N
    std::vector<QColor> colours; // columns 1 … N
    bool fit_on_single_click = false;
    std::optional<std::string> (*check)(const FrameList&, const LangTable&) = nullptr;
};

// A frame list window: a table of 30 frame slots under one header row, a
// line that sums up the advice, and the buttons OK, Cancel, Delete Row,
// Insert Row, Copy Row and Paste Row. Cancel, Escape and the close box ask
// before changes are dropped.
class FrameListWindow : public ConfiguratorWindow {
    Q_OBJECT
public:
    FrameListWindow(AppState& state, Dialogs& dialogs, FrameWindowKind kind, QWidget* parent);
    ~FrameListWindow() override;

    void Set_Lang() override;
    // Clears the table and reloads the file; runs at every showing.
    void FormShow();
    // Shows the first refused cell and answers false, or answers true.
    bool Controllo_dati();
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // Cancel, Escape and the close box: asks first when the table differs
    // from what was shown.
    void reject() override;
    bool has_changes() const;

    // The keys of the table: Delete empties the selected cells, Ctrl+C copies
    // them as tab-separated text, Ctrl+V pastes such text at the current cell.
    void clear_selected_cells();
    QString selected_cells_text() const;
    void paste_text(const QString& text);

    // The table's cells as a list.
    FrameList current_list() const;
    TableWidgetGrid& grid() { return *grid_; }

    bool Do_Copy = false;
    QStringList Hint_Tab;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* button_panel);
    void commit_open_edit();
    void fit_columns_to_headers();
    // Asks before rows below the end of the list are dropped; true to go on.
    bool confirm_rows_after_list();
    void show_list(const FrameList& list);
    bool jump_next_field();
    void cell_clicked(int row, int col);
    void auto_size(int row, int col);
    // The PGN cells' hints and the advice marks, from canboat's database;
    // the summary line; the single-frame cells.
    void show_pgn_knowledge();
    void show_single_frame_cells(const FrameList& list);
    void show_advice_summary(const std::vector<int>& rows);
    void go_to_row(int row);
    void keep_pgn_readable();
    bool table_key(QKeyEvent* key);
    // Wide enough for every column where the screen allows; the user's own size once given.
    void choose_size();

    AppState& state_;
    Dialogs& dialogs_;
    FrameWindowKind kind_;
    TitleArea title_;
    QTableWidget* sga = nullptr;
    QLabel* L_Advice = nullptr;
    std::unique_ptr<TableWidgetGrid> grid_;
    QPushButton *Btn_OK = nullptr, *Btn_Cancel = nullptr, *Btn_DelRow = nullptr, *Btn_InsRow = nullptr,
                *Btn_CopyRow = nullptr, *Btn_PasteRow = nullptr;
    std::optional<std::filesystem::path> keep_as_;
    std::optional<FrameList> shown_; // the table as this showing started
    bool sized_ = false;             // the size was chosen once; later the user's stands
};
