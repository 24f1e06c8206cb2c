#pragma once
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cantool/boot/auto_sequence.h"
#include "cantool/boot/command_line.h"
#include "cantool/link/timing.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TUSB_CAN;
class ToolMessages;

// On: Search Device reads the protection word itself and the PROTECTION
// group stays hidden in manual mode. Off: the user reads and writes it with
// the group's buttons.
inline constexpr bool Protection_Read_By_Search = true;

// What the window needs from outside, so tests can give their own.
struct TFMainSetup {
    std::filesystem::path program_folder;                 // holds master/ with the manual firmware image
    std::function<std::vector<std::string>()> port_list;  // EnumPorts
    Timing timing;
};

// The update tool's window: manual mode (a button for every step) or, from
// the command line, the automatic sequence on the status panel. It owns at
// most one worker; every device exchange runs on the worker's thread while
// the window keeps answering, and one operation runs at a time.
class TFMain final : public QWidget {
    Q_OBJECT
public:
    TFMain(const ToolCommandLine& command_line, ToolMessages& messages, TFMainSetup setup,
           QWidget* parent = nullptr);
    ~TFMain() override;

    bool Do_init = false;
    bool Protection_OK = false;
    bool PB_Auto = false;

    void AggiornaLabel(int Init, int Firm, int Proj);
    void update_port_list();

    bool operation_running() const { return busy_; }
    bool auto_finished() const { return auto_done_; }
    const AutoResult& auto_result() const { return auto_result_; }
    TUSB_CAN* worker() const { return worker_.get(); }

signals:
    void automatic_sequence_finished(int exit_status);

public slots:
    void Btn_Search_COMPortClick();
    void Btn_ConnectClick();
    void Btn_DisconnectClick();
    void BtnSearchDeviceClick();
    void CreateBinClick();
    void LbButton1Click();
    void LbButton2Click();
    void LbButton3Click();
    void LbButton4Click();
    void LbButton5Click();
    void T_AutoTimer();
    void T_Avvio_AutoTimer();

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void build_controls();
    void FormCreate();
    void Download_Auto();

    // Keeps the window alive for `duration`.
    void pump(std::chrono::milliseconds duration);
    // Waits for the worker's request with the progress timer running;
    // false when the request could not end by itself.
    bool wait_for_worker(std::chrono::milliseconds limit, bool transfer);
    // Shows the port's words when the last request failed on the line.
    bool report_port_error();
    bool check_connected();
    bool check_protection();
    // Marks one operation as running; false (and nothing starts) while another runs.
    bool begin_operation();
    void end_operation();
    void connect_worker(const std::string& port);
    void write_firmware();

    ToolCommandLine cl_;
    ToolMessages& messages_;
    TFMainSetup setup_;
    std::unique_ptr<TUSB_CAN> worker_;
    bool busy_ = false;
    bool closing_ = false;
    bool auto_done_ = false;
    AutoResult auto_result_;

public:
    // Controls, named as in the product so tests find them by object name.
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* CB_COMPort_List = nullptr;
    QPushButton* Btn_Search_COMPort = nullptr;
    QPushButton* Btn_Connect = nullptr;
    QPushButton* Btn_Disconnect = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LStatusCOMPort = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* CB_CAN_Search = nullptr;
    QPushButton* BtnSearchDevice = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* CreateBin = nullptr;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CB_BR_C0 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CB_BR_C1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* E_ID_Board = nullptr;
    QPushButton* LbButton1 = nullptr;
    QPushButton* LbButton2 = nullptr;
    QLabel* Label9 = nullptr;

    QGroupBox* GroupBox2 = nullptr;
    QPushButton* LbButton5 = nullptr;
    QCheckBox* CB_Read = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QProgressBar* GPB = nullptr;

    QGroupBox* GroupBox4 = nullptr;
    QPushButton* LbButton3 = nullptr;
    QPushButton* LbButton4 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* E_Protection = nullptr;

    QWidget* Panel_Auto = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* LInit = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* LFirm = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* LProj = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* StaticText1 = nullptr;

    QTimer* T_Auto = nullptr;
    QTimer* T_Avvio_Auto = nullptr;
};
