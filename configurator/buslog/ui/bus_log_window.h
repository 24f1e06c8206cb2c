#pragma once
#include "configurator/buslog/bus_scan.h"
#include "configurator/buslog/receive_from_log.h"
#include "configurator/shell/ui/configurator_window.h"
#include "configurator/shell/ui/window_style.h"

#include <QStringList>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
struct AppState;
class Dialogs;

// What a recorded bus log holds: one row per PGN and source with its rate and
// NAME, the chosen row's last messages decoded, the lines that are not
// frames. Opened from the receive list, its ticked rows become receive rows.
class BusLogWindow final : public ConfiguratorWindow {
    Q_OBJECT
public:
    // The table's columns.
    enum Column { Add, Pgn, Name, Source, DeviceName, Type, Length, Count, Rate, Nominal, First, Last, Incomplete, Columns };

    // `list`: the receive list as it stands, so rows already in it are marked.
    BusLogWindow(AppState& state, Dialogs& dialogs, FrameList list, QWidget* parent = nullptr);
    ~BusLogWindow() override;

    void Set_Lang() override;

    // Reads the logs in a worker thread; the window shows the progress and then the table.
    void open_logs(const std::vector<std::filesystem::path>& files);
    bool scanning() const { return worker_.joinable(); }
    // The file dialog behind "Open Log..."; tests and the screenshots set their own.
    void set_log_chooser(std::function<QStringList(QWidget*)> chooser) { chooser_ = std::move(chooser); }

    // The ticked rows as receive rows, in table order.
    std::vector<ProposedReceiveRow> chosen_rows() const;

private:
    struct Job;
    void Btn_OpenLogClick();
    void poll();
    void show_result();
    // A bad line's fault in the window's language.
    std::string fault_words(LineFault fault) const;
    void show_row(int row);
    void stop_worker();

    AppState& state_;
    Dialogs& dialogs_;
    FrameList list_;
    TitleArea title_;
    QPushButton *Btn_OpenLog = nullptr, *Btn_OK = nullptr, *Btn_Cancel = nullptr;
    QLabel *L_LogFile = nullptr, *L_Summary = nullptr, *L_Decoded = nullptr, *L_Lines = nullptr;
    QProgressBar* PB_Scan = nullptr;
    QTableWidget* sgLog = nullptr;
    QPlainTextEdit *M_Decoded = nullptr, *M_Lines = nullptr;
    QTimer* poll_ = nullptr;
    std::function<QStringList(QWidget*)> chooser_;
    std::shared_ptr<Job> job_;
    std::thread worker_;
    std::vector<ScanRow> rows_;
};
