// The manual-mode handlers of the update tool's window. Each one checks what
// it can on the window's thread, runs its device exchange as a job beside the
// window, and shows the outcome when the job has ended.
#include "cantool/ui/main_window.h"

#include "cantool/boot/command_text.h"
#include "cantool/boot/config_summary.h"
#include "cantool/boot/device_map.h"
#include "cantool/boot/image_step.h"
#include "cantool/boot/read_back_names.h"
#include "cantool/boot/status_lines.h"
#include "cantool/boot/tusb_can.h"
#include "cantool/boot/worker_wait.h"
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

#include <cerrno>
#include <optional>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

const QString kConnectFirst = QStringLiteral("Error! Connect ComPort and Search the device before");
const QString kProtection = QStringLiteral("Error! Protection isn't correct");

// A pause of the job that stops the worker once the window closes, so that
// whatever waits for the worker ends at once.
PauseFn cancellable_pause(TUSB_CAN& w, JobContext& job)
{
    return [&w, &job](milliseconds d) {
        job.pause(d);
        if (job.cancelled()) w.stop();
    };
}

// How one request to the worker ended, as the job saw it.
struct RequestEnd {
    bool started = false;
    bool ended = false;      // by itself, within its bound
    bool port_error = false;
    std::string error;

    // Waits on the job's thread; a closing window stops the worker there.
    bool await(TUSB_CAN& w, JobContext& job, milliseconds limit)
    {
        ended = wait_worker(w, limit, cancellable_pause(w, job));
        result = w.result();
        port_error = ended && result.outcome == RequestOutcome::PortError;
        if (port_error) error = result.error;
        return ended && !port_error;
    }

    RequestResult result;

    bool start(int result)
    {
        started = result == 1;
        return started;
    }

    // Nothing when the request ended well on the line; otherwise why not
    // (empty when it never started: the worker serves no more).
    std::optional<QString> failure() const
    {
        if (!started) return QString();
        if (!ended) return QStringLiteral("The converter did not finish the request in time. Connect the COM port again.");
        if (port_error) return QString::fromStdString(error);
        return std::nullopt;
    }
};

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

void TFMain::Btn_ConnectClick()
{
    const std::string port = selected_port();
    const auto timing = chosen_timing();
    if (!timing) {
        messages_.error(this, QStringLiteral("The pace is described, adaptive or a gap in microseconds (0 to 1000000)."));
        return;
    }
    run_operation(
        [this, port, timing = *timing](JobContext& job) {
            // A second Connect replaces the first connection instead of fighting it for the port.
            if (worker_) worker_->stop();
            worker_ = std::make_unique<TUSB_CAN>(port, timing);
            worker_->set_observer(signals_->observer());
            worker_->start();
            wait_connected(*worker_, timing.open_delay + timing.connect_pause,
                           [&job](milliseconds d) { job.pause(d); });
        },
        [this, port] {
            Protection_OK = false;
            Do_init = worker_->res_connessione() == 1;
            CB_Pace->setEnabled(!Do_init); // the connection keeps the pace it was made with
            LStatusCOMPort->setStyleSheet(QString());
            LStatusCOMPort->setToolTip(QString());
            if (Do_init) {
                LStatusCOMPort->setText(QStringLiteral("COM Port Connected"));
                remember_port(port);
                return;
            }
            LStatusCOMPort->setText(QStringLiteral("Error!!"));
            LStatusCOMPort->setToolTip(QString::fromStdString(worker_->open_error()));
            // The two refusals a user can act on get words; any other failure shows in the hint.
            if (worker_->open_error_code() == EACCES)
                messages_.error(this, QString::fromStdString(port_permission_advice(device_path(port))));
            else if (worker_->open_error_code() == EBUSY)
                messages_.error(this, QStringLiteral("The port is in use by another program: ") +
                                          QString::fromStdString(worker_->open_error()));
        });
}

void TFMain::Btn_DisconnectClick()
{
    run_operation(
        [this](JobContext&) {
            if (worker_) worker_->stop();
            worker_.reset();
        },
        [this] {
            LStatusCOMPort->setText(QStringLiteral("Disconnect"));
            LStatusCOMPort->setStyleSheet(QString());
            LStatusCOMPort->setToolTip(QString());
            Do_init = false;
            CB_Pace->setEnabled(true);
            Protection_OK = false;
        });
}

void TFMain::BtnSearchDeviceClick()
{
    if (!check_connected()) return;
    const int index = CB_CAN_Search->currentIndex();
    auto end = std::make_shared<RequestEnd>();
    const bool started = run_operation(
        [this, index, end](JobContext& job) {
            if (end->start(worker_->start_search(index))) end->await(*worker_, job, search_limit(worker_->timing()));
        },
        [this, end] {
            if (lost_on_line(end->failure())) return;
            const int r = end->result.search_index;
            GPB->setValue(0);
            if (r <= 0) {
                Label7->setText(QStringLiteral("Error! Device Not Found"));
                return;
            }
            Label7->setText(QStringLiteral("Device Found (@ ") + QString::fromStdString(STR_Baudrate(r)) +
                            QStringLiteral(")"));
            LbButton3Click(); // the search reads the protection word too
        });
    if (started) Label7->setText(QStringLiteral("Searching..."));
}

void TFMain::CreateBinClick()
{
    if (!check_protection()) return;
    auto end = std::make_shared<RequestEnd>();
    run_operation(
        [this, end](JobContext& job) {
            if (end->start(worker_->start_go_to_app()))
                end->await(*worker_, job, single_request_limit(worker_->timing()));
        },
        [this, end] { lost_on_line(end->failure()); });
}

void TFMain::LbButton3Click()
{
    if (!check_connected()) return;
    auto end = std::make_shared<RequestEnd>();
    run_operation(
        [this, end](JobContext& job) {
            if (end->start(worker_->read_protection()))
                end->await(*worker_, job, single_request_limit(worker_->timing()));
        },
        [this, end] {
            if (lost_on_line(end->failure())) return;
            if (worker_->fErrorLastCommand) return; // Label8 and Protection_OK stay as they were
            const std::uint32_t p = worker_->Protection;
            Protection_OK = protection_accepted(p, cl_.options.protection_key);
            const QString word = QString::fromStdString(hex_upper(p, 8));
            Label8->setText(Protection_OK ? QStringLiteral("OK ") + word : QStringLiteral("NO (") + word + ")");
        });
}

void TFMain::LbButton4Click()
{
    if (!check_connected()) return;
    const auto v = Try_Text_To_Number(E_Protection->text().toStdString());
    if (!v) return;
    const auto word = static_cast<std::uint32_t>(*v);
    auto end = std::make_shared<RequestEnd>();
    run_operation(
        [this, end, word](JobContext& job) {
            const auto bytes = protection_word_bytes(word);
            if (end->start(worker_->write_internal(device_map::Protection_Address, kCmdWriteInternal,
                                                   {bytes.begin(), bytes.end()})))
                end->await(*worker_, job, single_request_limit(worker_->timing()));
        },
        [this, end] { lost_on_line(end->failure()); });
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
    struct Read {
        RequestEnd end;
        std::vector<std::uint8_t> bytes;
    };
    auto read = std::make_shared<Read>();
    const bool started = run_operation(
        [this, read](JobContext& job) {
            if (read->end.start(worker_->read_mem_prg(1, static_cast<int>(device_map::Config_Size))) &&
                read->end.await(*worker_, job, stall_limit(worker_->timing())) && read->end.result.ok())
                read->bytes = read->end.result.bytes;
        },
        [this, read] {
            GPB->setValue(0);
            if (lost_on_line(read->end.failure())) {
                Label9->setText(QStringLiteral("Error on Read Project data"));
                return;
            }
            const auto summary = decode_config_summary(read->bytes);
            Label9->setText(summary ? QString::fromStdString(config_summary_text(*summary))
                                    : QStringLiteral("Error on Read Project data"));
        });
    if (started) Label9->setText(QStringLiteral("Reading project..."));
}

std::filesystem::path TFMain::firmware_image() const
{
    return chosen_image_.empty() ? manual_firmware_image(setup_.program_folder) : chosen_image_;
}

void TFMain::show_firmware_image()
{
    const fs::path image = firmware_image();
    LbButton5->setText(QStringLiteral("Write Firmware: ") + QString::fromStdString(image.filename().string()));
    LbButton5->setToolTip(QString::fromStdString(image.string()));
}

void TFMain::Btn_Firmware_FileClick()
{
    const QString file = messages_.open_file(this, QStringLiteral("Firmware image to write"),
                                             QString::fromStdString(firmware_image().parent_path().string()));
    if (file.isEmpty()) return;
    chosen_image_ = file.toStdString();
    show_firmware_image();
}

void TFMain::LbButton5Click()
{
    if (!check_protection()) return;
    if (!messages_.question(this, QStringLiteral("Do you really want to update the firmware?"))) return;
    const fs::path image = firmware_image();
    std::error_code ec;
    if (!fs::is_regular_file(image, ec)) {
        const QString text = QStringLiteral("Firmware image not found: ") + QString::fromStdString(image.string());
        Label11->setText(QStringLiteral("Error in Write Firmware"));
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
    o.read_back_file = manual_firmware_read_back_name(setup_.program_folder, time_stamp(local_stamp_now()));
    connect(signals_, &WorkerSignals::note, Label11, &QLabel::setText, Qt::UniqueConnection);
    const bool started = run_operation(
        [this, result, image_file, o](JobContext& job) mutable {
            result->image = read_image_file(image_file);
            if (!result->image) return;
            o.on_phase = [&job](ImagePhase p) {
                if (p == ImagePhase::Writing) job.note("Write Firmware");
                if (p == ImagePhase::Reading) job.note("Read Firmware");
            };
            result->step = run_image_step(*worker_, *result->image, 0, o, cancellable_pause(*worker_, job));
        },
        [this, result, image_file] {
            disconnect(signals_, &WorkerSignals::note, Label11, &QLabel::setText);
            const ImageStepResult& r = result->step;
            QString hint = QString::fromStdString(r.read_back_file_error);
            if (!result->image) {
                Label11->setText(QStringLiteral("Error in Write Firmware"));
                hint = QStringLiteral("The image could not be read: ") + QString::fromStdString(image_file.string());
            } else if (r.ok) {
                Label11->setText(QStringLiteral("Update Done"));
            } else if (r.difference) {
                // Where the device differs tells a flaky line from a wrong image.
                Label11->setText(QStringLiteral("Error after read at 0x") +
                                 QString::number(r.difference->address, 16).toUpper());
                hint = QString::fromStdString(mismatch_text(*r.difference));
                messages_.error(this, QStringLiteral("The firmware read back differs from the image: ") + hint);
            } else {
                const bool reading = r.phase == ImagePhase::Reading || r.phase == ImagePhase::Comparing;
                Label11->setText(reading ? QStringLiteral("Error in Read Firmware") : QStringLiteral("Error in Write Firmware"));
                if (hint.isEmpty()) hint = QString::fromStdString(r.error);
            }
            Label11->setToolTip(hint);
            if (r.port_failed) lost_on_line(QString::fromStdString(r.error));
        });
    if (started) {
        Label11->setToolTip(QString());
        GPB->setValue(0);
    }
}
