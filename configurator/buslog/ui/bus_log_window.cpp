/*
 * Scans bus logs on a worker thread and shows the outcome in a table whose ticked rows the caller
 * can fetch as receive rows. open_logs clears the last result, makes a new Job and starts the
 * thread. A timer then runs poll on the window's thread, which moves the progress bar and, once
 * `done` is set, joins the worker and copies the rows into rows_. Until that join the two threads
 * share just the atomics; the window reads the scan and its result afterwards. Table row r stands
 * for rows_[r], which show_result, show_row and chosen_rows rely on.
 */
#include "configurator/buslog/ui/bus_log_window.h"

#include "configurator/buslog/scan_report.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"

#include <algorithm>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace fs = std::filesystem;

// The scan's state shared with its worker thread: the worker writes the
// progress while it runs and the result once, before `done`.
struct BusLogWindow::Job {
    explicit Job(const PgnDatabase& db) : scan(db) {}
    BusScan scan;
    ScanResult result;
    std::atomic<std::uint64_t> read{0}, total{0};
    // `stop` goes from the window to the worker, `done` the other way. Setting `done` last is what
    // lets poll read the plain members `scan` and `result` without a lock.
    std::atomic<bool> stop{false}, done{false};
};

namespace {

// Indexed by Column, so a new column needs its width at the same position. These are minimum
// widths: Set_Lang widens a column whose header needs more.
constexpr int kWidths[BusLogWindow::Columns] = {70, 60, 210, 55, 150, 95, 55, 65, 60, 80, 140, 140, 80};
constexpr int kCellMargin = 8; // each side of a cell's text, as the table draws it
// Compares the distance between the first and last entries, so an entry added between them on one
// side alone stops the build. The order in between has to be kept by hand.
static_assert(index_of(Txt::BusLogFaultFastPastEnd) - index_of(Txt::BusLogFaultNotAFrame) ==
                  static_cast<int>(LineFault::FastPastEnd) - static_cast<int>(LineFault::NotAFrame),
              "one string-table entry per bad-line fault, in the same order");

// Puts the arguments in place of %1, %2 and so on, in the order given: "%1 of %2" with "3" and "7"
// becomes "3 of 7".
QString fill(const std::string& pattern, std::initializer_list<std::string> args)
{
    QString text = qs(pattern);
    int n = 1;
    for (const std::string& a : args) text.replace(QStringLiteral("%") + QString::number(n++), qs(a));
    return text;
}

QStringList log_chooser_default(QWidget* parent, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
}

} // namespace

BusLogWindow::BusLogWindow(AppState& state, Dialogs& dialogs, FrameList list, QWidget* parent)
    : ConfiguratorWindow(parent), state_(state), dialogs_(dialogs), list_(std::move(list))
{
    setObjectName(QStringLiteral("FBusLog"));
    const TitlePanel top = set_up_table_window(this, QString::fromLatin1(AppState::SW_Code));
    title_ = top.area;

    auto* open_panel = new QWidget(this);
    auto* open_row = new QHBoxLayout(open_panel);
    open_row->setContentsMargins(16, 4, 16, 4);
    Btn_OpenLog = new QPushButton(open_panel);
    Btn_OpenLog->setObjectName(QStringLiteral("Btn_OpenLog"));
    Btn_OpenLog->setAutoDefault(false);
    L_LogFile = new QLabel(open_panel);
    L_LogFile->setObjectName(QStringLiteral("L_LogFile"));
    PB_Scan = new QProgressBar(open_panel);
    PB_Scan->setObjectName(QStringLiteral("PB_Scan"));
    // Progress is in thousandths, the scale poll computes.
    PB_Scan->setRange(0, 1000);
    PB_Scan->setValue(0);
    PB_Scan->setFixedWidth(220);
    open_row->addWidget(Btn_OpenLog);
    open_row->addWidget(L_LogFile, 1);
    open_row->addWidget(PB_Scan);

    sgLog = new QTableWidget(0, Columns, this);
    sgLog->setObjectName(QStringLiteral("sgLog"));
    sgLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLog->setSelectionMode(QAbstractItemView::SingleSelection);
    sgLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLog->verticalHeader()->setVisible(false);
    sgLog->verticalHeader()->setDefaultSectionSize(21);
    sgLog->horizontalHeader()->setStretchLastSection(false);
    sgLog->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < Columns; ++c) sgLog->setColumnWidth(c, kWidths[c]);
    // The signal's first argument is the new current row, -1 when there is none; show_row handles
    // both.
    connect(sgLog, &QTableWidget::currentCellChanged, this, [this](int row) { show_row(row); });

    L_Summary = new QLabel(this);
    L_Summary->setObjectName(QStringLiteral("L_Summary"));
    L_Summary->setWordWrap(true);
    L_Summary->setContentsMargins(16, 2, 16, 2);

    auto* lower = new QSplitter(Qt::Horizontal, this);
    // Builds one half of the lower pane. The label goes out through the reference into the
    // caller's member, because Set_Lang captions it later; the edit box is the return value.
    const auto text_box = [lower](const char* label_name, QLabel*& label, const char* name) {
        auto* box = new QWidget(lower);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(16, 0, 8, 0);
        label = new QLabel(box);
        label->setObjectName(QString::fromLatin1(label_name));
        auto* edit = new QPlainTextEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        v->addWidget(label);
        v->addWidget(edit);
        return edit;
    };
    M_Decoded = text_box("L_Decoded", L_Decoded, "M_Decoded");
    M_Lines = text_box("L_Lines", L_Lines, "M_Lines");

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(sgLog);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* button_panel = new QWidget(this);
    button_panel->setObjectName(QStringLiteral("P_Button"));
    button_panel->setFixedHeight(40);
    Btn_OK = make_control<QPushButton>(button_panel, "Btn_OK", 16, 6, 110, 28);
    Btn_Cancel = make_control<QPushButton>(button_panel, "Btn_Cancel", 134, 6, 110, 28);
    Btn_OK->setAutoDefault(false);
    Btn_Cancel->setAutoDefault(false);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_OpenLog, &QPushButton::clicked, this, &BusLogWindow::Btn_OpenLogClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top.panel);
    layout->addWidget(open_panel);
    layout->addWidget(split, 1);
    layout->addWidget(L_Summary);
    layout->addWidget(button_panel);
    resize(1240, 640);

    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &BusLogWindow::poll);
    // Comes last because it writes captions and column headers into the widgets made above. The
    // timer stays idle until open_logs starts it.
    Set_Lang();
}

BusLogWindow::~BusLogWindow()
{
    // Destroying a std::thread that is still joinable ends the program, so closing the window in
    // mid-scan has to stop and join first. The timer is a child object and still exists here.
    stop_worker();
}

void BusLogWindow::Set_Lang()
{
    apply_captions(state_, {{this, Txt::BusLogCaption},
                            {title_.L_SW_Desc, Txt::BusLogDescription},
                            {Btn_OpenLog, Txt::BusLogOpen, Txt::BusLogOpenHint},
                            {Btn_OK, Txt::ReceiveOk, Txt::BusLogOkHint},
                            {Btn_Cancel, Txt::ReceiveCancel},
                            {L_Decoded, Txt::BusLogDecodedTitle},
                            {L_Lines, Txt::BusLogLinesTitle}});
    // One string holds the headers, separated by '|' in Column order. A translation with too few
    // parts leaves the remaining headers empty instead of reading past the list.
    const QStringList headers = qs(state_.text(Txt::BusLogHeaders)).split(QLatin1Char('|'));
    for (int c = 0; c < Columns; ++c)
        sgLog->setHorizontalHeaderItem(c, new QTableWidgetItem(c < headers.size() ? headers[c].trimmed() : QString()));
    // As designed, or as wide as the header's text needs in this language.
    for (int c = 0; c < Columns; ++c)
        sgLog->setColumnWidth(c, std::max(kWidths[c], sgLog->horizontalHeader()->sectionSizeHint(c)));
    // Must follow the width loop, which resets the Add column that show_result widens again. rows_
    // is empty from open_logs until poll has joined the worker, so a language change in mid-scan
    // doesn't touch the scan while the worker fills it.
    if (!rows_.empty()) show_result();
}

void BusLogWindow::Btn_OpenLogClick()
{
    const QString filter = qs(state_.text(Txt::BusLogFileFilter));
    const QStringList chosen = chooser_ ? chooser_(this) : log_chooser_default(this, filter);
    // A cancelled dialog leaves the previous scan and its ticks as they were.
    if (chosen.isEmpty()) return;
    std::vector<fs::path> files;
    for (const QString& f : chosen) files.emplace_back(f.toStdString());
    open_logs(files);
}

void BusLogWindow::open_logs(const std::vector<fs::path>& files)
{
    // A caller may start a new scan while one runs. The old worker has to be joined before worker_
    // is assigned below, since assigning to a joinable std::thread ends the program.
    stop_worker();
    // Emptied before the table, so a current-cell signal raised by removing the rows finds no row
    // in show_row. Dropping the table's items also drops their ticks and grey background, so
    // nothing carries over to the next log.
    rows_.clear();
    sgLog->setRowCount(0);
    M_Decoded->clear();
    M_Lines->clear();
    L_Summary->clear();
    QStringList names;
    for (const fs::path& f : files) names << qs(f.filename().string());
    L_LogFile->setText(fill(state_.text(Txt::BusLogReading), {names.join(QStringLiteral(", ")).toStdString()}));
    PB_Scan->setValue(0);
    Btn_OpenLog->setEnabled(false);
    // Keeps the window from being accepted before its table is filled; poll enables both buttons
    // again, also after a failed scan.
    Btn_OK->setEnabled(false);
    job_ = std::make_shared<Job>(state_.Pgn_Database.database);
    // The thread holds its own reference to the job and its own copy of the paths, and touches no
    // widget or window member.
    worker_ = std::thread([job = job_, files] {
        job->result = scan_log_files(files, std::nullopt, job->scan, [&job](std::uint64_t read, std::uint64_t total) {
            job->read = read;
            job->total = total;
            // A false answer is how the stop request reaches the scan, so stop_worker waits until
            // the next progress call at least.
            return !job->stop.load();
        });
        // Both finish and the result must be complete before `done` is set, because poll reads
        // them as soon as it sees the flag.
        job->scan.finish();
        job->done = true;
    });
    poll_->start();
}

void BusLogWindow::stop_worker()
{
    // Not joinable means no scan was started or poll has already joined it; otherwise job_ is set.
    // The buttons stay disabled here, as the callers either start a new scan or destroy the
    // window.
    if (!worker_.joinable()) return;
    job_->stop = true;
    worker_.join();
    poll_->stop();
}

void BusLogWindow::poll()
{
    const std::uint64_t total = job_->total, read = job_->read;
    // The total stays 0 until the first progress call, so the test also prevents a division by
    // zero. With 512 read of 2048 the bar stands at 512 * 1000 / 2048 = 250.
    if (total > 0) PB_Scan->setValue(static_cast<int>(read * 1000 / total));
    if (!job_->done) return;
    // Stopped before the join and the error dialog, so that no further tick can come back here and
    // join a second time. The join is short, as `done` is the worker's last statement.
    poll_->stop();
    worker_.join();
    Btn_OpenLog->setEnabled(true);
    Btn_OK->setEnabled(true);
    PB_Scan->setValue(1000);
    // On failure rows_ and the table stay empty, so OK then yields no rows.
    if (!job_->result.ok) {
        L_LogFile->clear();
        dialogs_.error(this, fill(state_.text(Txt::BusLogScanFailed), {job_->result.error}));
        return;
    }
    QStringList names;
    for (const FileSummary& f : job_->result.files)
        names << qs(f.file.filename().string() + " (" + log_format_title(f.format) + ")");
    L_LogFile->setText(names.join(QStringLiteral(", ")));
    // Has to be set before show_result, which sizes the table from rows_ and whose selection of
    // the first row calls show_row.
    rows_ = job_->scan.rows();
    show_result();
}

std::string BusLogWindow::fault_words(LineFault fault) const
{
    // The string table holds the faults' words from NotAFrame on, in the enum's order.
    if (fault == LineFault::None) return {};
    return state_.text(txt_after(Txt::BusLogFaultNotAFrame, static_cast<int>(fault) - static_cast<int>(LineFault::NotAFrame)));
}

void BusLogWindow::show_result()
{
    const ScanTotals& t = job_->scan.totals();
    sgLog->setRowCount(static_cast<int>(rows_.size()));
    const QColor in_list(0xE0, 0xE0, 0xE0);
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const ScanRow& row = rows_[static_cast<std::size_t>(r)];
        // In Column order. The Add cell starts empty and is filled further down with a check box
        // or the "in list" text.
        const std::string cells[Columns] = {"",
                                            std::to_string(row.pgn),
                                            row.name,
                                            std::to_string(row.source),
                                            row.device_name ? device_name_text(*row.device_name) : "",
                                            transport_text(row.transport),
                                            length_text(row),
                                            std::to_string(row.count),
                                            rate_text(row.rate_hz()),
                                            nominal_rate_text(row.interval_ms),
                                            time_text(row, true),
                                            time_text(row, false),
                                            std::to_string(row.incomplete)};
        const bool already = receive_list_has(list_, row.pgn, row.source);
        for (int c = 0; c < Columns; ++c) {
            // Items are reused when a language change redraws the same rows; replacing them would
            // lose the user's ticks.
            QTableWidgetItem* item = sgLog->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                sgLog->setItem(r, c, item);
            }
            item->setText(qs(cells[c]));
            if (c != Name && c != DeviceName && c != Type) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (already) item->setBackground(in_list);
        }
        QTableWidgetItem* add = sgLog->item(r, Add);
        if (already) {
            // Rows already in the list are marked, never added twice.
            add->setFlags(Qt::ItemIsEnabled);
            add->setText(qs(state_.text(Txt::BusLogInList)));
            // An empty value removes the check box. Leaving out ItemIsUserCheckable above is what
            // makes chosen_rows pass over the row.
            add->setData(Qt::CheckStateRole, QVariant());
        } else {
            // A fresh item has no check state and starts unticked; a redrawn one keeps its own.
            const Qt::CheckState was = add->data(Qt::CheckStateRole).isValid() ? add->checkState() : Qt::Unchecked;
            add->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            add->setCheckState(was);
        }
    }
    // "Already in the list" is read whole in every language: the column grows to it.
    int add_width = sgLog->columnWidth(Add);
    const QFontMetrics metrics(sgLog->font());
    for (int r = 0; r < sgLog->rowCount(); ++r)
        if (const QTableWidgetItem* item = sgLog->item(r, Add); item && !item->text().isEmpty())
            add_width = std::max(add_width, metrics.horizontalAdvance(item->text()) + 2 * kCellMargin);
    sgLog->setColumnWidth(Add, add_width);
    std::string lines;
    for (const LineReport& l : job_->scan.line_reports())
        lines += l.file.filename().string() + ":" + std::to_string(l.line) + ": " + fault_words(l.fault) +
                 (l.text.empty() ? "" : ": " + l.text) + "\n";
    // The reports can be fewer than the bad lines counted. With 250 bad lines and 200 reports the
    // text ends in "... +50"; the comparison also keeps the unsigned subtraction from wrapping.
    if (t.bad_lines > job_->scan.line_reports().size())
        lines += "... +" + std::to_string(t.bad_lines - job_->scan.line_reports().size()) + "\n";
    M_Lines->setPlainText(qs(lines));
    QString summary = fill(state_.text(Txt::BusLogSummary),
                           {std::to_string(t.frames), std::to_string(t.messages), std::to_string(rows_.size()),
                            std::to_string(t.incomplete), std::to_string(t.bad_lines)});
    if (t.standard_frames + t.data_page_frames)
        summary += QStringLiteral("\n") + fill(state_.text(Txt::BusLogNotNmea2000), {std::to_string(t.standard_frames + t.data_page_frames)});
    if (t.error_frames)
        summary += QStringLiteral("\n") + fill(state_.text(Txt::BusLogErrorFrames), {std::to_string(t.error_frames)});
    L_Summary->setText(summary);
    // Selecting a cell raises currentCellChanged and so fills the decoded pane through show_row.
    // An existing selection is kept when the table is redrawn.
    if (!rows_.empty() && sgLog->currentRow() < 0) sgLog->setCurrentCell(0, Pgn);
}

void BusLogWindow::show_row(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        M_Decoded->clear();
        return;
    }
    const ScanRow& r = rows_[static_cast<std::size_t>(row)];
    M_Decoded->setPlainText(qs(std::to_string(r.pgn) + " " + r.name + " / " + std::to_string(r.source) + "\n" +
                               last_message_text(r, state_.Pgn_Database.database)));
}

std::vector<ProposedReceiveRow> BusLogWindow::chosen_rows() const
{
    std::vector<ProposedReceiveRow> out;
    for (int r = 0; r < sgLog->rowCount() && r < static_cast<int>(rows_.size()); ++r) {
        const QTableWidgetItem* add = sgLog->item(r, Add);
        // The flag test leaves out rows already in the receive list, the check state those the
        // user did not tick.
        if (add && (add->flags() & Qt::ItemIsUserCheckable) && add->checkState() == Qt::Checked)
            out.push_back(propose_receive_row(rows_[static_cast<std::size_t>(r)], state_.Pgn_Database.database));
    }
    return out;
}
