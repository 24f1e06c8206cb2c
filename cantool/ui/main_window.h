#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/command/command_line.h"
#include "cantool/boot/worker/stop_request.h"
#include "cantool/link/timing.h"
#include "cantool/ui/tool_texts.h"
#include "common/serial_ports.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTimer;
class JobContext;
struct AwaitedRequest;
struct ProtectionRead;
class TUSB_CAN;
class ToolMessages;
class WorkerSignals;

// What the window needs from outside, so tests can give their own.
struct TFMainSetup {
    std::filesystem::path program_folder;                 // the tool's own folder
    // The configurator's workspace: its MASTER/ holds the firmware image
    // written by hand. Empty: the program folder.
    std::filesystem::path workspace;
    ToolTexts texts;                                      // in the chosen language
    std::function<std::vector<SerialPortInfo>()> port_list; // list_serial_ports
    // The SLCAN adapters and SocketCAN interfaces offered after the serial
    // ports, each as the PORT item names it ("slcan:/dev/ttyACM0", "socketcan:can0").
    std::function<std::vector<std::string>()> adapter_ports = [] { return can_adapter_ports(); };
    Timing timing;
    // Where the last port and firmware image are kept; empty: the desktop's usual place.
    QString settings_file;
};

// The update tool's window: manual mode (a button for every step) or, from
// the command line, the automatic sequence on the status panel. It owns at
// most one worker. Every device exchange runs beside the window (see
// WorkerSignals), whose reports arrive as signals; the window keeps
// answering and refuses a second operation while one runs.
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

    bool operation_running() const;
    // A transfer (the automatic sequence, Write Firmware, Read Project) runs:
    // closing asks first, and Stop ends it after the current block.
    bool transfer_running() const { return transfer_ && operation_running(); }
    bool auto_finished() const { return auto_done_; }
    // The program's exit status: the automatic sequence's (a run that did
    // not end by itself counts as a write error; one the user stopped here
    // is Stopped_In_Window), 0 by hand.
    int exit_status() const;
    const AutoResult& auto_result() const { return auto_result_; }
    // The current connection's worker; only while no operation runs.
    TUSB_CAN* worker() const { return worker_.get(); }
    // The image Write Firmware writes: the one in master/ until the user picks another.
    std::filesystem::path firmware_image() const;

signals:
    void automatic_sequence_finished(int exit_status);
    // Every operation's end, after the window showed its outcome.
    void operation_finished();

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
    void Btn_Firmware_FileClick();
    // Stop, in both modes: asks, then ends the transfer after its current block.
    void Btn_StopClick();
    void T_Avvio_AutoTimer();

protected:
    void closeEvent(class QCloseEvent* event) override;
    void showEvent(class QShowEvent* event) override;

private:
    using Job = std::function<void(JobContext&)>;

    void build_controls();
    void FormCreate();
    void Download_Auto();

    // Starts `job` beside the window with every button off; `done` shows its
    // outcome on the window's thread. False while another operation runs.
    // The job leaves its outcome in what it shares with `done`, never in the window.
    bool run_operation(Job job, std::function<void()> done, bool transfer = false);
    // Hands one request to the worker (`start` returns its answer) with every
    // button off; `done` shows its end when the worker says it finished, or
    // when it outlived `limit`. False while another operation runs, or when
    // the worker took no request.
    bool post_request(const std::function<int()>& start, std::chrono::milliseconds limit,
                      std::function<void(const AwaitedRequest&)> done, bool transfer = false);
    // The protection word a start or Read Protection read: Label8 and Protection_OK.
    void show_protection(const ProtectionRead& read);
    void set_buttons_enabled(bool on);
    void show_progress(int percent);
    void show_search(int baud_index, int tried, int of);
    // The line died or the worker had to be stopped: nothing more goes through this connection.
    void show_port_lost(const QString& why);
    // True when the request did not end well on the line; then the port is
    // shown as lost and the user is told why.
    bool lost_on_line(const std::optional<QString>& why);
    void write_firmware(const std::filesystem::path& image, bool read_back);
    bool check_connected();
    bool check_protection();
    std::string selected_port() const;
    // The pacing the next connection uses; nothing when the typed gap is not one.
    std::optional<Timing> chosen_timing() const;
    void remember_port(const std::string& port);
    void show_firmware_image();
    // The automatic sequence ended (or never began): every line says how, and
    // the device's state is named.
    void show_auto_end();
    // Asks the running transfer to end after its current block.
    void request_stop();
    void set_line(QLabel* line, const QString& text, int colour);
    // The status panel's rows placed for their texts (a wrapped line moves the rest down).
    void fit_auto_panel();
    // INIT's "OK" with how the device was found ("OK: Device found in its bootloader").
    QString init_ok_text(int search_index) const;

    ToolCommandLine cl_;
    ToolMessages& messages_;
    TFMainSetup setup_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<TUSB_CAN> worker_;
    WorkerSignals* signals_ = nullptr;
    bool closing_ = false;
    bool auto_done_ = false;
    bool transfer_ = false;
    bool stop_asked_ = false;
    bool stopped_by_user_ = false;            // Stop, or Yes to the close question, during the automatic run
    std::atomic<int> found_index_{-1};        // the automatic search's result, set by its job
    AutoResult auto_result_;
    std::optional<std::string> file_problem_;  // a file to write that cannot be read: nothing was started
    bool file_problem_firmware_ = true;
    int open_error_code_ = 0;                 // of the automatic run's port
    QStringList notes_;                       // what the automatic run said besides its lines
    std::filesystem::path chosen_image_; // empty: the one in MASTER/
    StopRequest stop_;
    const ToolTexts& t_;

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
    QComboBox* CB_Pace = nullptr;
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
    QPushButton* Btn_Firmware_File = nullptr;
    QCheckBox* CB_Read = nullptr;
    QPushButton* Btn_Stop_Transfer = nullptr;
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
    QLabel* LDevice = nullptr;       // what the device does now, once the run has ended
    QPushButton* Btn_Stop = nullptr;
    QPushButton* Btn_Close = nullptr;
    QLabel* StaticText1 = nullptr;

    QTimer* T_Avvio_Auto = nullptr;
};
