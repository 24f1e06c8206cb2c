// The manual-mode handlers of the update tool's window. Each one checks what
// it can on the window's thread, hands its device exchange to the worker (a
// single request) or to a job beside the window (a sequence), and shows the
// outcome when the worker or the job says it has ended.
#include "cantool/ui/main_window.h"

#include "cantool/boot/protocol/command_text.h"
#include "cantool/boot/protocol/config_summary.h"
#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/procedures/device_start.h"
#include "cantool/boot/procedures/image_step.h"
#include "cantool/boot/command/input_files.h"
#include "cantool/boot/procedures/protection_read.h"
#include "cantool/boot/procedures/rate_memory.h"
#include "cantool/boot/procedures/read_back_names.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/boot/worker/worker_wait.h"
#include "cantool/ui/tool_messages.h"
#include "cantool/ui/worker_signals.h"
#include "common/bytes.h"
#include "common/text_to_number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

#include <cerrno>
#include <optional>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A pause of the job that stops the worker once the window closes, so that
// whatever waits for the worker ends at once.
PauseFn cancellable_pause(TUSB_CAN& w, JobContext& job)
{
    return [&w, &job](milliseconds d) {
        job.pause(d);
        if (job.cancelled()) w.stop();
    };
}

// Nothing when the request ended well on the line; otherwise why not.
std::optional<QString> line_failure(bool line_failed, const std::string& error)
{
    if (!line_failed) return std::nullopt;
    if (error == "the converter did not finish the request in time")
        return QStringLiteral("The converter did not finish the request in time. Connect the COM port again.");
    return QString::fromStdString(error);
}

std::optional<QString> line_failure(const AwaitedRequest& end)
{
    return line_failure(end.line_failed, end.error);
}

} // namespace

bool TFMain::lost_on_line(const std::optional<QString>& why)
{
    if (!why) return false;
    if (!why->isEmpty()) {
        show_port_lost(*why);
        if (!closing_) messages_.error(this, *why);
    }
    return true;
}

bool TFMain::check_connected()
{
    if (Do_init && worker_) return true;
    messages_.error(this, t_(UpdTxt::UpdConnectFirst));
    return false;
}

bool TFMain::check_protection()
{
    if (!check_connected()) return false;
    if (Protection_OK) return true;
    messages_.error(this, t_(UpdTxt::UpdProtectionWrong));
    return false;
}

void TFMain::Btn_ConnectClick()
{
    const std::string port = selected_port();
    const auto timing = chosen_timing();
    if (!timing) {
        messages_.error(this, t_(UpdTxt::UpdPaceInvalid));
        return;
    }
    if (closing_ || operation_running()) return;
    // A second Connect replaces the first connection instead of fighting it
    // for the port (no operation runs, so the old worker is idle).
    worker_.reset();
    worker_ = std::make_unique<TUSB_CAN>(port, *timing);
    worker_->set_observer(signals_->observer());
    worker_->set_stop_request(&stop_); // Stop ends a transfer after its current block
    worker_->start();
    run_operation(
        [w = worker_.get(), timing = *timing](JobContext& job) {
            wait_connected(*w, timing.open_delay + timing.connect_pause, [&job](milliseconds d) { job.pause(d); });
        },
        [this, port] {
            Protection_OK = false;
            Do_init = worker_->res_connessione() == 1;
            CB_Pace->setEnabled(!Do_init); // the connection keeps the pace it was made with
            LStatusCOMPort->setStyleSheet(QString());
            LStatusCOMPort->setToolTip(QString());
            if (Do_init) {
                LStatusCOMPort->setText(t_(UpdTxt::UpdConnected));
                remember_port(port);
                return;
            }
            LStatusCOMPort->setText(t_(UpdTxt::UpdConnectError));
            LStatusCOMPort->setToolTip(QString::fromStdString(worker_->open_error()));
            // The two refusals a user can act on get words; any other failure shows in the hint.
            if (worker_->open_error_code() == EACCES)
                messages_.error(this, permission_advice(t_, port_device(port)));
            else if (worker_->open_error_code() == EBUSY)
                messages_.error(this, t_(UpdTxt::UpdPortInUse, QString::fromStdString(worker_->open_error())));
        });
}

void TFMain::Btn_DisconnectClick()
{
    if (operation_running()) return;
    worker_.reset(); // idle: its thread ends and the port closes at once
    LStatusCOMPort->setText(t_(UpdTxt::UpdDisconnected));
    LStatusCOMPort->setStyleSheet(QString());
    LStatusCOMPort->setToolTip(QString());
    Do_init = false;
    CB_Pace->setEnabled(true);
    Protection_OK = false;
    emit operation_finished();
}

void TFMain::BtnSearchDeviceClick()
{
    if (!check_connected()) return;
    DeviceStartRequest request;
    request.port = worker_->Com_Port();
    request.baud = CB_CAN_Search->currentIndex();
    request.try_first = cl_.options.try_first;
    request.rate_memory = RateMemory::default_file();
    request.protection_key = cl_.options.protection_key;
    // The search reads the protection word too, as every start does (device_start.h).
    auto start = std::make_shared<DeviceStart>();
    const bool started = run_operation(
        [w = worker_.get(), request, start](JobContext& job) {
            *start = start_device(*w, request, cancellable_pause(*w, job));
        },
        [this, start] {
            if (lost_on_line(line_failure(start->outcome == DeviceStart::Outcome::PortFailed, start->error))) return;
            GPB->setValue(0);
            if (start->search_index <= 0) {
                Label7->setText(t_(UpdTxt::UpdNotFoundManual));
                return;
            }
            Label7->setText(found_words(t_, start->search_index));
            show_protection(start->protection);
        });
    if (started) Label7->setText(t_(UpdTxt::UpdSearchingShort));
}

void TFMain::show_protection(const ProtectionRead& read)
{
    if (read.outcome != ProtectionRead::Outcome::Read) return; // Label8 and Protection_OK stay as they were
    Protection_OK = protection_accepted(read.word, cl_.options.protection_key);
    const QString word = QString::fromStdString(hex_upper(read.word, 8));
    Label8->setText(Protection_OK ? QStringLiteral("OK ") + word : QStringLiteral("NO (") + word + ")");
}

void TFMain::CreateBinClick()
{
    if (!check_protection()) return;
    post_request([w = worker_.get()] { return w->start_go_to_app(); }, single_request_limit(worker_->timing()),
                 [this](const AwaitedRequest& end) { lost_on_line(line_failure(end)); });
}

void TFMain::LbButton3Click()
{
    if (!check_connected()) return;
    // Believed when two reads in a row agree, as in every start.
    auto read = std::make_shared<ProtectionRead>();
    run_operation(
        [w = worker_.get(), read](JobContext& job) { *read = read_protection_word(*w, cancellable_pause(*w, job)); },
        [this, read] {
            if (lost_on_line(line_failure(read->outcome == ProtectionRead::Outcome::LineFailed, read->error))) return;
            show_protection(*read);
        });
}

void TFMain::LbButton4Click()
{
    if (!check_connected()) return;
    const auto v = Try_Text_To_Number(E_Protection->text().toStdString());
    if (!v) return;
    const auto bytes = protection_word_bytes(static_cast<std::uint32_t>(*v));
    post_request(
        [w = worker_.get(), bytes] {
            return w->write_internal(device_map::Protection_Address, kCmdWriteInternal, {bytes.begin(), bytes.end()});
        },
        single_request_limit(worker_->timing()), [this](const AwaitedRequest& end) { lost_on_line(line_failure(end)); });
}

void TFMain::LbButton1Click()
{
    // Write Project is off (see build_controls); its hint says where the configuration comes from.
    Label9->setText(LbButton1->toolTip());
}

void TFMain::LbButton2Click()
{
    Label9->clear();
    if (!check_protection()) return;
    const bool started = post_request(
        [w = worker_.get()] { return w->read_mem_prg(1, static_cast<int>(device_map::Config_Size)); },
        stall_limit(worker_->timing()),
        [this](const AwaitedRequest& end) {
            GPB->setValue(0);
            if (lost_on_line(line_failure(end))) {
                Label9->setText(t_(UpdTxt::UpdReadProjectError));
                return;
            }
            const auto summary = decode_config_summary(end.result.ok() ? end.result.bytes : std::vector<std::uint8_t>{});
            if (end.result.outcome == RequestOutcome::Stopped) {
                Label9->setText(t_(UpdTxt::UpdStoppedLine));
                return;
            }
            Label9->setText(summary ? config_summary_words(t_, *summary) : t_(UpdTxt::UpdReadProjectError));
        },
        true);
    if (started) Label9->setText(t_(UpdTxt::UpdReadingProject));
}

std::filesystem::path TFMain::firmware_image() const
{
    return chosen_image_.empty() ? manual_firmware_image(setup_.workspace) : chosen_image_;
}

void TFMain::show_firmware_image()
{
    const fs::path image = firmware_image();
    LbButton5->setText(t_(UpdTxt::UpdWriteFirmwareFile, QString::fromStdString(image.filename().string())));
    LbButton5->setToolTip(QString::fromStdString(image.string()));
}

void TFMain::Btn_Firmware_FileClick()
{
    const QString file = messages_.open_file(this, t_(UpdTxt::UpdChooseImage),
                                             QString::fromStdString(firmware_image().parent_path().string()));
    if (file.isEmpty()) return;
    chosen_image_ = file.toStdString();
    // Offered again at the next start, while the file is there.
    settings_->setValue(QStringLiteral("firmware"), file);
    settings_->sync();
    show_firmware_image();
}

void TFMain::LbButton5Click()
{
    if (!check_protection()) return;
    if (!messages_.question(this, t_(UpdTxt::UpdConfirmFirmware))) return;
    const fs::path image = firmware_image();
    // Read before anything is sent, as the automatic run does: a folder, a
    // file this user may not read or a missing one is named with its path.
    if (const auto problem = check_input_file(image, true)) {
        const QString text = problem->why == "not found"
                                 ? t_(UpdTxt::UpdImageNotFound, QString::fromStdString(problem->path.string()))
                                 : QString::fromStdString(problem->text());
        Label11->setText(t_(UpdTxt::UpdErrorWrite));
        Label11->setToolTip(text);
        messages_.error(this, text);
        return;
    }
    write_firmware(image, CB_Read->isChecked());
}

void TFMain::write_firmware(const fs::path& image_file, bool read_back)
{
    struct Write {
        std::optional<std::vector<std::uint8_t>> image;
        ImageStepResult step;
    };
    auto result = std::make_shared<Write>();
    ImageStepOptions o;
    o.with_record = true;
    o.read_back = read_back;
    o.record_pause = setup_.timing.manual_record_pause;
    o.record_pauses = 1;
    o.read_back_file = manual_firmware_read_back_name(setup_.workspace, time_stamp(local_stamp_now()));
    connect(signals_, &WorkerSignals::note, Label11, &QLabel::setText, Qt::UniqueConnection);
    const std::string writing = t_(UpdTxt::UpdWriteInProgress).toStdString();
    const std::string reading = t_(UpdTxt::UpdReadInProgress).toStdString();
    const bool started = run_operation(
        [w = worker_.get(), result, image_file, o, writing, reading](JobContext& job) mutable {
            result->image = read_image_file(image_file);
            if (!result->image) return;
            o.on_phase = [&job, &writing, &reading](ImagePhase p) {
                if (p == ImagePhase::Writing) job.note(writing);
                if (p == ImagePhase::Reading) job.note(reading);
            };
            result->step = run_image_step(*w, *result->image, 0, o, cancellable_pause(*w, job));
        },
        [this, result, image_file] {
            disconnect(signals_, &WorkerSignals::note, Label11, &QLabel::setText);
            const ImageStepResult& r = result->step;
            QString hint = QString::fromStdString(r.read_back_file_error);
            if (!result->image) {
                Label11->setText(t_(UpdTxt::UpdErrorWrite));
                hint = QString::fromStdString(image_file.string());
            } else if (r.ok) {
                Label11->setText(t_(UpdTxt::UpdUpdateDone));
            } else if (r.stopped) {
                // Blocks went to the device: it waits in its bootloader for a whole image.
                Label11->setText(t_(UpdTxt::UpdStoppedLine));
                hint = t_(UpdTxt::UpdDeviceInBoot, t_(UpdTxt::UpdWhyStopped) + QLatin1Char('.'));
            } else if (r.difference) {
                // Where the device differs tells a flaky line from a wrong image.
                Label11->setText(t_(UpdTxt::UpdErrorAfterReadAt, QString::number(r.difference->address, 16).toUpper()));
                hint = QString::fromStdString(mismatch_text(*r.difference));
                messages_.error(this, t_(UpdTxt::UpdFirmwareDiffers, hint));
            } else {
                const bool reading = r.phase == ImagePhase::Reading || r.phase == ImagePhase::Comparing;
                Label11->setText(reading ? t_(UpdTxt::UpdErrorRead) : t_(UpdTxt::UpdErrorWrite));
                if (hint.isEmpty()) hint = QString::fromStdString(r.error);
            }
            Label11->setToolTip(hint);
            if (r.port_failed) lost_on_line(QString::fromStdString(r.error));
        },
        true);
    if (started) {
        Label11->setToolTip(QString());
        GPB->setValue(0);
    }
}
