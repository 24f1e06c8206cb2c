#pragma once
#include "configurator/shell/ui/configurator_window.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class Dialogs;
struct AppState;
struct BootCanChoice;

// How a start of the update tool ended.
struct ToolRunEnd {
    enum class How { FailedToStart, Finished, TimedOut } how = How::FailedToStart;
    int exit_code = -1; // when Finished: the tool's exit status
    ToolRunEnd() = default;
    ToolRunEnd(How h, int code) : how(h), exit_code(code) {}
    // A starter that only says whether the program started: it ended well.
    ToolRunEnd(bool started) : how(started ? How::Finished : How::FailedToStart), exit_code(0) {}
};

// The configurator's front-end for the device update: page 1 picks the port
// and the CAN bit rate, page 2 what to write and read back; Update starts the
// CAN update tool with the eight-item command line. The window never talks
// to the converter itself. It checks the files to write before it starts the
// tool, says how the tool ended, and remembers the port and the pace in the
// workspace's CAN_update.ini.
class TFBootCAN final : public ConfiguratorWindow {
    Q_OBJECT
public:
    using PortLister = std::function<std::vector<std::string>()>;
    // The main window's Start_Program: starts the program with its argument
    // list and waits for it.
    using ToolStarter = std::function<ToolRunEnd(const QString& program, const QStringList& args)>;

    TFBootCAN(AppState& state, Dialogs& dialogs, PortLister ports, ToolStarter starter,
              QWidget* parent = nullptr);

    void Set_Lang() override;
    void update_ComPort();

    // The command line Update would start now, as one text (paths quoted).
    QString command_text() const;
    bool page_two_shown() const;

public slots:
    void Btn_COM_ListClick();
    void Btn_NextClick();
    void Btn_BackClick();
    void Btn_UpdateClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    BootCanChoice choice() const;
    // "standard", "adaptive" or the typed gap in microseconds; nothing when the typed text is none of them.
    std::optional<std::string> pace() const;
    QStringList arguments() const;
    void show_page(int page);
    void fit_update_button();
    // Read-backs follow their writes; the start button says what will be written.
    void follow_ticks();
    void remember_choice();
    void restore_choice();
    // Says how the tool ended and offers the details.
    void tell_tool_end(const ToolRunEnd& end, const QString& command);
    QString settings_path() const;

    AppState& state_;
    Dialogs& dialogs_;
    PortLister ports_;
    ToolStarter starter_;

    QWidget* P_Title = nullptr;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_COM_List = nullptr;
    QComboBox* CB_Com = nullptr;
    QPushButton* Btn_COM_List = nullptr;
    QLabel* L_Baud = nullptr;
    QComboBox* CB_CAN_Search = nullptr;
    QLabel* L_Pace = nullptr;
    QComboBox* CB_Pace = nullptr;
    QLabel* L_Options = nullptr;
    QCheckBox* CB_Firmware = nullptr;
    QCheckBox* CB_Read_Firm = nullptr;
    QCheckBox* CB_Conf = nullptr;
    QCheckBox* CB_Read_Conf = nullptr;
    QWidget* P_Button = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Next = nullptr;
    QPushButton* Btn_Back = nullptr;
    QPushButton* Btn_Update = nullptr;
    bool read_firm_wanted_ = true, read_conf_wanted_ = true; // while their write is unticked
};
