/*
 * Lets the user edit one list of frames as a table and writes it back to its file. The kind_
 * record supplies the schema, file, texts, widths and check, so one class serves both receive and
 * transmit. A showing runs from showEvent through FormShow, which loads the file, fills the table
 * and keeps a snapshot that has_changes compares with later. OK commits the open cell editor,
 * checks, asks and saves, in that order. Grid places count from 1, with row 0 the header and
 * column 0 the row numbers, while Qt's items count from 0; hence the many "- 1".
 */
#include "configurator/editors/ui/frame_list_window.h"

#include "configurator/editors/single_frame_cells.h"
#include "configurator/editors/table_ops.h"
#include "configurator/editors/ui/frame_window_size.h"
#include "configurator/editors/ui/pgn_cell_hints.h"
#include "configurator/editors/ui/table_widget_grid.h"
#include "configurator/editors/ui/unreadable_file.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kButtonPanelHeight = 40;
constexpr int kClientHeight = 337;
// Also the height of the header row; choose_size multiplies it by the row count, so rows must keep
// this fixed height.
constexpr int kRowHeight = 21;
// The title panel is built by set_up_table_window; choose_size counts this height for it, so the
// two have to agree.
constexpr int kTitlePanelHeight = 69;

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter. The type is tested
// first because the cast holds only for a key event.
bool is_enter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// How the frame cells are drawn and edited: Enter in an open cell editor ends
// the edit and jumps on, as Enter on the table itself does.
class FrameCellDelegate final : public QStyledItemDelegate {
public:
    // Both callbacks are called at each Enter rather than stored as values, so a changed setting
    // takes effect without a new delegate.
    FrameCellDelegate(QObject* parent, std::function<bool()> enabled, std::function<bool()> jump)
        : QStyledItemDelegate(parent), enabled_(std::move(enabled)), jump_(std::move(jump))
    {
    }

protected:
    // A cell may hold a huge text from a hand-made file; laying out all of it
    // at every paint would freeze the window, and no column shows that much.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the model; the changes below touch only that copy,
        // so the cell keeps its full text for editing and saving.
        QStyledItemDelegate::initStyleOption(option, index);
        // A check-box cell shows its tick; its Y/N text is for the file.
        if (option->features & QStyleOptionViewItem::HasCheckIndicator) option->text.clear();
        constexpr qsizetype kShownChars = 1000;
        if (option->text.size() > kShownChars) option->text = option->text.left(kShownChars) + QChar(0x2026);
    }

    // A check box sits in the middle of its cell, not at its left edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // A cell without a check box goes to the base class with the untouched option, since the
        // base calls initStyleOption itself.
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Copied before the indicator flag is cleared: the style needs that flag to measure the
        // box, and the item drawn below must not have it or a second box would appear at the left.
        QStyleOptionViewItem box = opt;
        opt.features.setFlag(QStyleOptionViewItem::HasCheckIndicator, false);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // background, selection, focus
        const QSize size = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget).size();
        // Only the size came from the style; the position is worked out here. A 16 pixel box in a
        // 60 pixel cell starts 22 pixels in.
        box.rect = QStyle::alignedRect(box.direction, Qt::AlignCenter, size, option.rect);
        // The focus frame was already drawn with the cell, so the box gets none of its own.
        box.state.setFlag(QStyle::State_HasFocus, false);
        box.state.setFlag(box.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    // Qt installs the delegate as event filter on the editors it opens, so Enter arrives here
    // before the editor sees it. With the setting off, the base class handles the key and nothing
    // jumps.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && is_enter(event) && enabled_()) {
            // The value is committed before the editor closes, or the typed text would be lost,
            // and the jump comes last so that it starts from a finished cell. Returning true keeps
            // the base class from ending the edit a second time.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            jump_();
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<bool()> enabled_;
    std::function<bool()> jump_;
};

} // namespace

FrameListWindow::FrameListWindow(AppState& state, Dialogs& dialogs, FrameWindowKind kind, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs), kind_(std::move(kind))
{
    const TitlePanel top = set_up_table_window(this, QString::fromLatin1(AppState::SW_Code));
    QWidget* title_panel = top.panel;
    title_ = top.area;
    auto* button_panel = new QWidget(this);
    button_panel->setObjectName(QStringLiteral("P_Button"));
    button_panel->setFixedHeight(kButtonPanelHeight);
    // Creates sga, L_Advice and the buttons, so it has to run before the layout takes them in and
    // before Set_Lang writes their texts.
    build(button_panel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_panel);
    layout->addWidget(sga, 1);
    layout->addWidget(L_Advice);
    layout->addWidget(button_panel);
    // A first size only; choose_size replaces it at the first showing.
    resize(kind_.client_width, kClientHeight);
    Set_Lang();
}

// Defined here because the header only forward-declares TableWidgetGrid, and unique_ptr needs the
// complete type to delete it.
FrameListWindow::~FrameListWindow() = default;

void FrameListWindow::build(QWidget* button_panel)
{
    sga = new QTableWidget(kFrameRows, 0, this);
    sga->setObjectName(QStringLiteral("sga"));
    // The table was made with no columns. The header items and cells used further down must exist
    // once the grid is constructed, so this line cannot move below them.
    grid_ = std::make_unique<TableWidgetGrid>(sga, kind_.schema->check_box_columns());
    // A scroll bar only where something lies out of sight.
    sga->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sga->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One block of cells, for Delete, copy and paste.
    sga->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sga->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    sga->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sga->horizontalHeader()->setStretchLastSection(true);
    sga->horizontalHeader()->setHighlightSections(false);
    sga->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sga->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The row numbers stand in Qt's vertical header, so width 0 goes there and not to a table
    // column.
    sga->verticalHeader()->setFixedWidth(kind_.widths[0]);
    sga->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    sga->horizontalHeader()->setFixedHeight(kRowHeight);
    QFont bold = sga->horizontalHeader()->font();
    bold.setBold(true);
    // The widths start at column 0 but the colours at column 1: grid column 3 is Qt column 2, with
    // widths[3] and colours[2].
    for (int c = 1; c < grid_->column_count(); ++c) {
        sga->setColumnWidth(c - 1, kind_.widths[static_cast<std::size_t>(c)]);
        sga->horizontalHeaderItem(c - 1)->setFont(bold);
        const QColor colour = kind_.colours[static_cast<std::size_t>(c - 1)];
        for (int r = 0; r < kFrameRows; ++r) sga->item(r, c - 1)->setBackground(colour);
    }
    // The view does not take ownership of a delegate; having sga as its parent gets it deleted
    // with the table.
    sga->setItemDelegate(new FrameCellDelegate(
        sga, [this] { return state_.Conf_Settings.enable_jump_field_tables; }, [this] { return jump_next_field(); }));
    // Sees keys while the table itself has the focus; keys typed in an open cell editor go through
    // the delegate's filter instead.
    sga->installEventFilter(this);

    // The advice in one line under the table; each row number leads to its row.
    L_Advice = new QLabel(this);
    L_Advice->setObjectName(QStringLiteral("L_Advice"));
    L_Advice->setTextFormat(Qt::RichText);
    L_Advice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    L_Advice->setContentsMargins(8, 2, 8, 2);
    L_Advice->hide();
    // The link text is the row number, so "12" leads to row 12. Text that is no number becomes 0,
    // which go_to_row ignores.
    connect(L_Advice, &QLabel::linkActivated, this, [this](const QString& link) { go_to_row(link.toInt()); });

    connect(sga, &QTableWidget::cellClicked, this, &FrameListWindow::cell_clicked);
    // Row 0 tells auto_size that the header was clicked. In the single-click kind, clicks on cells
    // are fitted by cell_clicked, so only the header is connected here.
    if (kind_.fit_on_single_click) {
        connect(sga->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { auto_size(0, c + 1); });
    } else {
        connect(sga, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { auto_size(r + 1, c + 1); });
        connect(sga->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
                [this](int c) { auto_size(0, c + 1); });
    }

    // Buttons are 110 wide and stand 118 apart, leaving gaps of 8: 16, 134, 252 and so on.
    // Auto-default is off so that Enter, which the table uses for jumping, does not press a
    // button.
    const auto button = [button_panel](const char* name, int left) {
        auto* b = new QPushButton(button_panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 6, 110, 28);
        b->setAutoDefault(false);
        return b;
    };
    Btn_OK = button("Btn_OK", 16);
    Btn_Cancel = button("Btn_Cancel", 134);
    Btn_DelRow = button("Btn_DelRow", 252);
    Btn_InsRow = button("Btn_InsRow", 370);
    Btn_CopyRow = button("Btn_CopyRow", 488);
    Btn_PasteRow = button("Btn_PasteRow", 606);
    connect(Btn_OK, &QPushButton::clicked, this, &FrameListWindow::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &FrameListWindow::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, &FrameListWindow::Btn_DelRowClick);
    connect(Btn_InsRow, &QPushButton::clicked, this, &FrameListWindow::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &FrameListWindow::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &FrameListWindow::Btn_PasteRowClick);
    // Connected last, so that colouring the cells above does not start the hints before the advice
    // label and buttons exist.
    connect(sga, &QTableWidget::itemChanged, this, &FrameListWindow::show_pgn_knowledge);
}

// Runs after any reported cell change and works from a fresh copy of the whole table. Whatever it
// calls must not let the table report further changes, or it would start itself again.
void FrameListWindow::show_pgn_knowledge()
{
    const FrameList list = current_list();
    // The kind is told by the schema's address, not its content: kind_.schema must point at the
    // very object receive_schema() returns, as a copy would count as transmit.
    const bool receive = kind_.schema == &receive_schema();
    const std::vector<int> advised = show_pgn_hints(sga, list, receive ? ListKind::Receive : ListKind::Transmit, state_);
    if (receive) show_single_frame_cells(list);
    show_advice_summary(advised);
    keep_pgn_readable();
}

// Changing flags or colours makes the table emit itemChanged, which leads back to
// show_pgn_knowledge and here; the blocker cuts that loop.
void FrameListWindow::show_single_frame_cells(const FrameList& list)
{
    // Start Byte and Num Bytes only count for a multi-packet frame: greyed
    // and closed to typing while neither box is ticked.
    const QSignalBlocker quiet(sga);
    const QColor grey(0xE4, 0xE4, 0xE4);
    for (int r = 1; r <= kFrameRows; ++r) {
        const bool apply = start_and_count_apply(list, r);
        for (const int c : {int(ReceiveCol::StartByte), int(ReceiveCol::NumBytes)}) {
            QTableWidgetItem* item = sga->item(r - 1, c - 1);
            // Only the editable bit is switched, so the item's other flags, such as selectable,
            // stay as they are.
            const Qt::ItemFlags flags = apply ? (item->flags() | Qt::ItemIsEditable) : (item->flags() & ~Qt::ItemIsEditable);
            if (item->flags() != flags) item->setFlags(flags);
            // Colours are compared before they are set, which spares the table needless updates,
            // as this runs for 30 rows after each edit.
            const QColor background = apply ? kind_.colours[static_cast<std::size_t>(c - 1)] : grey;
            if (item->background().color() != background) item->setBackground(background);
            const QColor text = apply ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
            if (item->foreground().color() != text) item->setForeground(text);
        }
    }
}

void FrameListWindow::show_advice_summary(const std::vector<int>& rows)
{
    if (rows.empty()) {
        L_Advice->hide();
        L_Advice->clear();
        return;
    }
    QStringList links;
    // One arg call fills both places, the target and the visible text, with the same row number.
    for (const int r : rows) links << QStringLiteral("<a href=\"%1\">%1</a>").arg(r);
    // The translated text is escaped before the links go in; the other way round, their tags would
    // show as plain text. Rows 3 and 7 give %1 as 2 and %2 as the links "3, 7".
    QString text = qs(state_.text(Txt::AdviceSummary)).toHtmlEscaped();
    text.replace(QStringLiteral("%1"), QString::number(rows.size()));
    text.replace(QStringLiteral("%2"), links.join(QStringLiteral(", ")));
    L_Advice->setText(text);
    L_Advice->show();
}

void FrameListWindow::go_to_row(int row)
{
    // row_count includes the header row, so the last valid row is one less.
    if (row < 1 || row >= grid_->row_count()) return;
    const int pgn_col = pgn_column(kind_.schema == &receive_schema() ? ListKind::Receive : ListKind::Transmit);
    grid_->set_current(row, pgn_col);
    sga->scrollToItem(sga->item(row - 1, pgn_col - 1));
    sga->setFocus();
}

void FrameListWindow::keep_pgn_readable()
{
    // The advice mark sits beside the PGN: the column grows to show both.
    const int col = pgn_column(kind_.schema == &receive_schema() ? ListKind::Receive : ListKind::Transmit) - 1;
    // The width just before measuring, which may be one the user dragged. The column therefore
    // only grows here: from 80, contents of 95 make it 95, while contents of 60 put it back to 80.
    const int designed = sga->columnWidth(col);
    sga->resizeColumnToContents(col);
    if (sga->columnWidth(col) < designed) sga->setColumnWidth(col, designed);
}

void FrameListWindow::Set_Lang()
{
    apply_captions(state_, {{this, kind_.caption}, {title_.L_SW_Desc, kind_.description}});
    const std::array<QPushButton*, 6> buttons{Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        apply_captions(state_, {{buttons[i], kind_.button_captions[i], kind_.button_hints[i]}});
    // Emptied first, since a second language change would otherwise append another set of hints
    // behind the old ones.
    Hint_Tab.clear();
    for (int c = 0; c < grid_->column_count(); ++c)
        grid_->set_cell(0, c, state_.text(kind_.headers[static_cast<std::size_t>(c)]));
    for (int c = 1; c < grid_->column_count(); ++c) {
        Hint_Tab << qs(state_.text(kind_.header_hints[static_cast<std::size_t>(c - 1)]));
        sga->horizontalHeaderItem(c - 1)->setToolTip(Hint_Tab.back());
    }
    // This order matters: fitting sets each column afresh from its designed width, and the hints
    // then widen the PGN column again where its contents need it.
    fit_columns_to_headers();
    show_pgn_knowledge();
}

void FrameListWindow::fit_columns_to_headers()
{
    // A column is as wide as designed, or as its header text needs in this
    // language and font when that is more.
    QHeaderView* header = sga->horizontalHeader();
    for (int c = 1; c < grid_->column_count(); ++c) {
        const QTableWidgetItem* item = sga->horizontalHeaderItem(c - 1);
        QStyleOptionHeader opt;
        opt.initFrom(header);
        opt.text = item->text();
        // The header item has its own bold font; measuring with the header's plain font would come
        // out too narrow.
        opt.fontMetrics = QFontMetrics(item->font());
        const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
        const int designed = kind_.widths[static_cast<std::size_t>(c)];
        // A column designed for 80 whose header needs 94 gets 94; one whose header needs 50 stays
        // at 80.
        sga->setColumnWidth(c - 1, std::max(designed, needed));
    }
}

void FrameListWindow::showEvent(QShowEvent* event)
{
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Loading the file again then would throw away the user's edits, so sizing and
    // FormShow run only when the program shows the window.
    if (!event->spontaneous() && !sized_) choose_size();
    ConfiguratorWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void FrameListWindow::choose_size()
{
    // Set for good at the first showing, so a size the user gives the window afterwards survives
    // closing and reopening it.
    sized_ = true;
    // Room for the vertical scroll bar is counted even if none is needed, so that its appearance
    // does not hide part of the last column.
    int columns = sga->verticalHeader()->width() + 2 * sga->frameWidth() + sga->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < sga->columnCount(); ++c) columns += sga->columnWidth(c);
    // Header and 30 rows at 21 pixels make 651, plus the table's frame.
    const int rows = sga->horizontalHeader()->height() + kFrameRows * kRowHeight + 2 * sga->frameWidth();
    // The title panel, the advice line and the button panel around the table.
    const int around = kTitlePanelHeight + L_Advice->sizeHint().height() + kButtonPanelHeight;
    const QScreen* screen = this->screen();
    // A stand-by area for a window that has no screen to ask.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(frame_window_size({kind_.client_width, kClientHeight}, {columns, rows + around}, available.size()));
}

void FrameListWindow::FormShow()
{
    const std::filesystem::path& file = state_.*kind_.file;
    const FrameListLoad loaded = load_frame_list(file, *kind_.schema);
    // Belongs to the previous showing. If this load fails it is filled anew, and Btn_OKClick hands
    // it to keep_unreadable_file before saving.
    keep_as_.reset();
    show_list(loaded.list); // the cleared table unless the file was read
    if (loaded.status == XmlLoadStatus::Malformed || loaded.status == XmlLoadStatus::Unreadable)
        keep_as_ = report_unreadable_file(this, dialogs_, state_.Lang_Table, file);
    // A paste only ever uses a row copied in this showing.
    Do_Copy = false;
    grid_->set_current(1, 1);
    // Taken from the table and not from the loaded list, so a text that the cells give back
    // differently does not count as the user's change.
    shown_ = current_list();
}

bool FrameListWindow::has_changes() const
{
    // Before the first showing there is no snapshot and so no change. Contents are compared, so a
    // cell typed over and then restored counts as unchanged.
    return shown_ && !(current_list() == *shown_);
}

void FrameListWindow::reject()
{
    // Without this, a value still being typed would be missed by has_changes and dropped without
    // the question.
    commit_open_edit();
    if (has_changes() && !dialogs_.question(this, qs(state_.text(Txt::FrameListDiscard)))) return;
    ConfiguratorWindow::reject();
}

void FrameListWindow::show_list(const FrameList& list)
{
    sga->setUpdatesEnabled(false);
    {
        // Otherwise each changed cell could set off a recount of the whole table. The inner block
        // ends the blocking before show_pgn_knowledge runs, and edits made later are reported
        // again.
        const QSignalBlocker once(sga); // the hints follow once, for the whole list
        for (int r = 1; r <= kFrameRows; ++r) {
            grid_->set_cell(r, 0, std::to_string(r));
            for (int c = 1; c <= list.columns(); ++c) grid_->set_cell(r, c, list.cell(r, c));
        }
    }
    sga->setUpdatesEnabled(true);
    show_pgn_knowledge();
}

// Reads all rows, including those below a blank key cell; confirm_rows_after_list depends on
// seeing them.
FrameList FrameListWindow::current_list() const
{
    FrameList list(*kind_.schema);
    for (int r = 1; r <= kFrameRows; ++r)
        for (int c = 1; c <= list.columns(); ++c) list.set_cell(r, c, grid_->cell(r, c));
    return list;
}

bool FrameListWindow::Controllo_dati()
{
    // The check returns the message to show, or no value when the list is accepted.
    if (const std::optional<std::string> refused = kind_.check(current_list(), state_.Lang_Table)) {
        dialogs_.error(this, qs(*refused));
        return false;
    }
    return true;
}

// Each early return leaves the window open with the edits still in the table. Saving comes last
// because it replaces the file, so the unreadable one must be dealt with before that. accept()
// does not pass through reject(), so no question about discarding follows.
void FrameListWindow::Btn_OKClick()
{
    commit_open_edit();
    if (!Controllo_dati()) return;
    if (!confirm_rows_after_list()) return;
    const std::filesystem::path& file = state_.*kind_.file;
    if (!keep_unreadable_file(this, dialogs_, file, keep_as_)) return;
    std::string error;
    if (!save_frame_list(file, current_list(), error)) {
        dialogs_.error(this, qs(error));
        return;
    }
    accept();
}

bool FrameListWindow::confirm_rows_after_list()
{
    // The list ends at the first blank key cell; whatever stands below it is
    // not stored. Say so rather than lose a user's rows without a word.
    const FrameList list = current_list();
    const int used = list.used_rows();
    // With keys in rows 1 to 3, row 4 blank and something in row 6, the list ends at 3 but the
    // last held row is 6, so the question names 3.
    if (list.last_held_row() <= used) return true;
    return dialogs_.question(this, qs(state_.text(Txt::TableRowsAfterList)).replace(QStringLiteral("%1"), QString::number(used)));
}

void FrameListWindow::Btn_DelRowClick()
{
    // An edit left open while rows move up could end in the wrong row.
    commit_open_edit();
    const int row = grid_->current_row();
    // Below 1 there is no current table row to delete.
    if (row < 1) return;
    if (dialogs_.question(this, qs(state_.text(kind_.delete_question)) + QString::number(row)))
        Table_Delete_Row(row, *grid_);
}

void FrameListWindow::Btn_InsRowClick()
{
    commit_open_edit();
    Table_Insert_Row(grid_->current_row(), *grid_);
}

void FrameListWindow::Btn_CopyRowClick()
{
    commit_open_edit();
    // The copied row lives in the shared AppState and outlasts this window, whereas Do_Copy
    // belongs to the window and is cleared by FormShow.
    Table_Copy_Row(*grid_, grid_->current_row(), state_.SL_Copy_Row);
    Do_Copy = true;
}

void FrameListWindow::Btn_PasteRowClick()
{
    commit_open_edit();
    // Table_Paste_Row gets the question as a callback, so the table code needs no dialog of its
    // own. A result without an error entry is passed over in silence.
    const PasteResult result = Table_Paste_Row(*grid_, grid_->current_row(), Do_Copy, state_.SL_Copy_Row,
                                               [this] { return dialogs_.question(this, qs(state_.text(Txt::TableRowInUse))); });
    if (const std::optional<Txt> entry = paste_error_entry(result)) dialogs_.error(this, qs(state_.text(*entry)));
}

void FrameListWindow::commit_open_edit()
{
    // A value still in the cell editor belongs to the table before any button acts.
    // Cell editors live directly on the viewport.
    for (QWidget* editor : sga->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden children of the viewport are no open edit and are skipped.
        if (!editor->isVisible()) continue;
        // These are the delegate's own signals, which the view listens to, so the edit ends just
        // as it does on Enter: first the value, then the editor.
        emit sga->itemDelegate()->commitData(editor);
        emit sga->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Shared by Enter on the table and Enter in a cell editor; the answer tells eventFilter whether
// the key was used.
bool FrameListWindow::jump_next_field()
{
    return Table_Jump_Next_Field(*grid_, kEnterKey, state_.Conf_Settings.enable_jump_field_tables);
}

bool FrameListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sga && event->type() == QEvent::KeyPress) {
        // When no jump is made, false lets the table handle Enter in its own way.
        if (is_enter(event)) return jump_next_field();
        if (table_key(static_cast<QKeyEvent*>(event))) return true;
        // Space ticks a box only in a check-box column; elsewhere it goes on to the table like any
        // other key.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
            grid_->is_check_column(grid_->current_col())) {
            grid_->toggle_check(grid_->current_row(), grid_->current_col());
            return true;
        }
    }
    return ConfiguratorWindow::eventFilter(watched, event);
}

void FrameListWindow::cell_clicked(int row, int col)
{
    // Qt counts from 0 here, so a click on its cell (0, 2) is grid cell (1, 3).
    grid_->toggle_check(row + 1, col + 1);
    if (kind_.fit_on_single_click) auto_size(row + 1, col + 1);
}

void FrameListWindow::auto_size(int row, int col)
{
    // The user's setting is passed along, and Table_Auto_Size_Col takes it into account.
    Table_Auto_Size_Col(*grid_, row, col, state_.Conf_Settings.Double_Click_Auto_Size);
}
