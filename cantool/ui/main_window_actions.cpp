// The manual-mode handlers of the update tool's window.
#include "cantool/ui/main_window.h"

#include "cantool/boot/device_map.h"
#include "cantool/boot/image_step.h"
#include "cantool/boot/read_back_names.h"
#include "cantool/boot/status_lines.h"
#include "cantool/boot/tusb_can.h"
#include "cantool/boot/worker_wait.h"
#include "cantool/ui/tool_messages.h"
#include "cantool/boot/command_text.h"
#include "common/text_to_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <optional>

namespace {

const QString kConnectFirst = QStringLiteral("Error! Connect ComPort and Search the device before");
const QString kProtection = QStringLiteral("Error! Protection isn't correct");

// A text the way Text_To_Number reads it; nothing when it is not a number.
std::optional<std::int32_t> number_of(const QString& text)
{
    return Try_Text_To_Number(text.toStdString());
}

QString hex8(std::uint32_t v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// Ends the operation when the handler returns, whatever way.
struct OperationGuard {
    explicit OperationGuard(std::function<void()> end) : end_(std::move(end)) {}
    ~OperationGuard() { end_(); }
    std::function<void()> end_;
};

} // namespace

#define TFMAIN_OPERATION()                                                                                   \
    if (!begin_operation()) return;                                                                          \
    OperationGuard operation_guard([this] { end_operation(); })

bool TFMain::wait_for_worker(std::chrono::milliseconds limit, bool transfer)
{
    if (transfer) T_Auto->start();
    const bool ended = wait_worker(*worker_, limit, [this](std::chrono::milliseconds d) { pump(d); });
    if (transfer) T_AutoTimer();
    T_Auto->stop();
    if (!ended) {
        // The wait stopped the worker: this connection serves nothing more.
        // Say so, so that every later button asks for a new Connect instead
        // of silently doing nothing.
        Do_init = false;
        Protection_OK = false;
        LStatusCOMPort->setText(QStringLiteral("Error!!"));
        if (!closing_)
            messages_.error(this, QStringLiteral("The converter did not finish the request in time. Connect the COM port again."));
    }
    return ended;
}

bool TFMain::report_port_error()
{
    if (worker_->last_outcome != TUSB_CAN::Outcome::PortError) return false;
    if (!closing_) messages_.error(this, QString::fromStdString(worker_->last_error));
    return true;
}

bool TFMain::check_connected()
{
    if (Do_init && worker_) return true;
    messages_.error(this, kConnectFirst);
    return false;
}

bool TFMain::check_protection()
{
    if (!check_connected()) return false;
    if (Protection_OK) return true;
    messages_.error(this, kProtection);
    return false;
}

void TFMain::connect_worker(const std::string& port)
{
    // A second Connect replaces the first connection instead of fighting it for the port.
    if (worker_) worker_->stop();
    worker_.reset();
    worker_ = std::make_unique<TUSB_CAN>(port, setup_.timing);
    worker_->start();
    wait_connected(*worker_, setup_.timing.open_delay + setup_.timing.connect_pause,
                   [this](std::chrono::milliseconds d) { pump(d); });
}

void TFMain::Btn_ConnectClick()
{
    TFMAIN_OPERATION();
    Protection_OK = false;
    Do_init = false;
    connect_worker(CB_COMPort_List->currentText().trimmed().toStdString());
    if (worker_->res_connessione() == 1) {
        LStatusCOMPort->setText(QStringLiteral("COM Port Connected"));
        Do_init = true;
    } else {
        LStatusCOMPort->setText(QStringLiteral("Error!!"));
    }
}

void TFMain::Btn_DisconnectClick()
{
    TFMAIN_OPERATION();
    if (worker_) worker_->stop();
    worker_.reset();
    LStatusCOMPort->setText(QStringLiteral("Disconnect"));
    Do_init = false;
    Protection_OK = false;
}

void TFMain::BtnSearchDeviceClick()
{
    if (!check_connected()) return;
    {
        TFMAIN_OPERATION();
        Label7->setText(QStringLiteral("Searching..."));
        if (worker_->start_search(CB_CAN_Search->currentIndex()) != 1) return;
        if (!wait_for_worker(search_limit(setup_.timing), false) || report_port_error()) return;
        const int r = worker_->search_result;
        if (r <= 0) {
            Label7->setText(QStringLiteral("Error! Device Not Found"));
            return;
        }
        Label7->setText(QStringLiteral("Device Found (@ ") + QString::fromStdString(STR_Baudrate(r)) +
                        QStringLiteral(")"));
    }
    if (Protection_Read_By_Search) LbButton3Click();
}

void TFMain::CreateBinClick()
{
    if (!check_protection()) return;
    TFMAIN_OPERATION();
    if (worker_->start_go_to_app() != 1) return;
    if (wait_for_worker(single_request_limit(setup_.timing), false)) report_port_error();
}

void TFMain::LbButton3Click()
{
    if (!check_connected()) return;
    TFMAIN_OPERATION();
    if (worker_->read_protection() != 1) return;
    if (!wait_for_worker(single_request_limit(setup_.timing), false) || report_port_error()) return;
    if (worker_->fErrorLastCommand) return; // Label8 and Protection_OK stay as they were
    const std::uint32_t p = worker_->Protection;
    Protection_OK = protection_accepted(p, cl_.options.protection_key);
    Label8->setText(Protection_OK ? QStringLiteral("OK ") + hex8(p) : QStringLiteral("NO (") + hex8(p) + ")");
}

void TFMain::LbButton4Click()
{
    if (!check_connected()) return;
    const auto v = number_of(E_Protection->text());
    if (!v) return;
    TFMAIN_OPERATION();
    const auto word = protection_word_bytes(static_cast<std::uint32_t>(*v));
    if (worker_->write_internal(device_map::Protection_Address, kCmdWriteInternal, {word.begin(), word.end()}) != 1)
        return;
    if (wait_for_worker(single_request_limit(setup_.timing), false)) report_port_error();
}

void TFMain::LbButton1Click()
{
    if (!check_protection()) return;
    Label9->clear();
    const auto c0 = number_of(CB_BR_C0->currentText());
    const auto c1 = number_of(CB_BR_C1->currentText());
    const auto id = number_of(E_ID_Board->text());
    if (!c0 || !c1 || !id) return;
    TFMAIN_OPERATION();
    const auto header = encode_project_header(
        {static_cast<std::uint32_t>(*c0), static_cast<std::uint32_t>(*c1), static_cast<std::uint32_t>(*id)});
    if (worker_->write_internal(device_map::Project_Address, kCmdWriteMemory, {header.begin(), header.end()}) != 1)
        return;
    if (wait_for_worker(single_request_limit(setup_.timing), false)) report_port_error();
}

void TFMain::LbButton2Click()
{
    Label9->clear();
    if (!check_protection()) return;
    TFMAIN_OPERATION();
    Label9->setText(QStringLiteral("Reading project..."));
    if (worker_->Read_Project() != 1) return;
    if (!wait_for_worker(single_request_limit(setup_.timing), false) || report_port_error()) return;
    if (worker_->fErrorLastCommand) {
        Label9->setText(QStringLiteral("Error on Read Project data"));
        return;
    }
    const ProjectHeader h = decode_project_header(worker_->Read_Dati);
    const std::uint32_t rate[2] = {h.can0, h.can1};
    QString errors;
    const std::pair<QComboBox*, const char*> rates[] = {{CB_BR_C0, "Error Baud CAN 0 "},
                                                        {CB_BR_C1, "Error Baud CAN 1 "}};
    for (int k = 0; k < 2; ++k) {
        const int at = rates[k].first->findText(QString::number(rate[k]));
        if (at >= 0) rates[k].first->setCurrentIndex(at);
        else errors += QString::fromLatin1(rates[k].second);
    }
    E_ID_Board->setText(QStringLiteral("0x") + QStringLiteral("%1").arg(h.board_id, 2, 16, QLatin1Char('0')).toUpper());
    Label9->setText(errors.isEmpty() ? QStringLiteral("Project readed correctly") : QStringLiteral("Project error - ") + errors);
}

void TFMain::LbButton5Click()
{
    if (!check_protection()) return;
    if (!messages_.question(this, QStringLiteral("Do you really want to update the firmware?"))) return;
    TFMAIN_OPERATION();
    write_firmware();
}

void TFMain::write_firmware()
{
    const auto image_file = manual_firmware_image(setup_.program_folder);
    const auto image = read_image_file(image_file);
    if (!image) {
        Label11->setText(QStringLiteral("Error in Write Firmware"));
        return;
    }
    ImageStepOptions o;
    o.with_record = true;
    o.read_back = CB_Read->isChecked();
    o.record_pause = setup_.timing.manual_record_pause;
    o.record_pauses = 1;
    o.read_back_file = manual_firmware_read_back_name(setup_.program_folder, time_stamp(local_stamp_now()));
    // The bar follows the transfers only: the last figure of each stays.
    o.on_phase = [this](ImagePhase p) {
        if (T_Auto->isActive()) T_AutoTimer();
        T_Auto->stop();
        if (p == ImagePhase::Writing) Label11->setText(QStringLiteral("Write Firmware"));
        if (p == ImagePhase::Reading) Label11->setText(QStringLiteral("Read Firmware"));
        if (p == ImagePhase::Writing || p == ImagePhase::Reading) T_Auto->start();
    };
    o.tick = [this] {
        if (T_Auto->isActive()) T_AutoTimer();
    };
    const ImageStepResult r = run_image_step(*worker_, *image, 0, o, [this](std::chrono::milliseconds d) { pump(d); });
    if (T_Auto->isActive()) T_AutoTimer();
    T_Auto->stop();
    if (r.port_failed) {
        if (!closing_) messages_.error(this, QString::fromStdString(r.error));
        if (r.error.find("in time") != std::string::npos) {
            Do_init = false;
            Protection_OK = false;
            LStatusCOMPort->setText(QStringLiteral("Error!!"));
        }
    }
    if (r.ok) {
        Label11->setText(QStringLiteral("Update Done"));
        return;
    }
    switch (r.phase) {
    case ImagePhase::Writing:
    case ImagePhase::Record: Label11->setText(QStringLiteral("Error in Write Firmware")); break;
    case ImagePhase::Reading: Label11->setText(QStringLiteral("Error in Read Firmware")); break;
    case ImagePhase::Comparing: Label11->setText(QStringLiteral("Error after read")); break;
    }
}
