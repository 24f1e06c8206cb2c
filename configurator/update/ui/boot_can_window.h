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

// The configurator's front-end for the device update: page 1 picks the port
// and the CAN bit rate, page 2 what to write and read back; Update starts the
// CAN update tool with the eight-item command line. The window never talks
// to the converter itself.
class TFBootCAN final : public ConfiguratorWindow {
    Q_OBJECT
public:
    using PortLister = std::function<std::vector<std::string>()>;
    // The main window's Start_Program: starts the program with its argument
    // list and waits for it; false when the program could not be started.
    using ToolStarter = std::function<bool(const QString& program, const QStringList& args)>;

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
    void Btn_UpdateClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    BootCanChoice choice() const;
    // "described", "adaptive" or the typed gap in microseconds; nothing when the typed text is none of them.
    std::optional<std::string> pace() const;
    QStringList arguments() const;
    void show_page(int page);
    void fit_update_button();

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
    QPushButton* Btn_Update = nullptr;
};
