// The automatic sequence on the window's status panel: its start, and the
// end state every run reaches, whatever ended it.
#include "cantool/ui/main_window.h"

#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/command/input_files.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/ui/tool_messages.h"
#include "cantool/ui/worker_signals.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cerrno>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr int kOkColour = static_cast<int>(StatusColour::Lime);
constexpr int kFailColour = static_cast<int>(StatusColour::Red);
constexpr int kSkipColour = static_cast<int>(StatusColour::Grey);

// The largest image the section takes, by the engine's own rule.
std::size_t largest_image(int section)
{
    std::size_t fits = 0, refused = std::size_t{1} << 30;
    while (refused - fits > 1) {
        const std::size_t mid = fits + (refused - fits) / 2;
        (image_refusal(section, mid).empty() ? fits : refused) = mid;
    }
    return fits;
}

// Why the image for `section` was refused ("/w/MASTER/sim40918.sim: 0 bytes,
// but its area takes 1 to 391167 bytes"); nothing when it fits or cannot be read.
std::optional<QString> image_refused_why(const ToolTexts& t, const fs::path& file, int section)
{
    std::error_code ec;
    const fs::path found = fs::absolute(find_image(file), ec);
    const auto size = fs::file_size(found, ec);
    if (ec || image_refusal(section, static_cast<std::size_t>(size)).empty()) return std::nullopt;
    return t(UpdTxt::UpdImageRefused)
        .arg(QString::fromStdString(found.string()), QString::number(size), QString::number(largest_image(section)));
}

} // namespace

void TFMain::Download_Auto()
{
    CB_COMPort_List->setEditText(QString::fromStdString(cl_.Com_Port));
    // Every file to write is read before the port opens: a missing one ends
    // the run here, with nothing sent.
    if (const auto problem = check_input_files(cl_)) {
        file_problem_ = problem->text();
        file_problem_firmware_ = problem->firmware;
        auto_result_ = AutoResult{};
        auto_result_.exit = ToolExit::File_Not_Found;
        auto_done_ = true;
        show_auto_end();
        emit automatic_sequence_finished(static_cast<int>(auto_result_.exit));
        return;
    }
    const AutoRequest rq = auto_request_from(cl_, setup_.timing);
    // The job's worker and outcome, handed to the window when it has ended.
    struct Run {
        std::unique_ptr<TUSB_CAN> worker;
        AutoResult result;
    };
    auto run = std::make_shared<Run>();
    worker_.reset();
    run_operation(
        [rq, run, observer = signals_->observer(), stop = &stop_, found = &found_index_](JobContext& job) {
            AutoHooks hooks;
            hooks.show = [&job](int i, int f, int p) { job.status(i, f, p); };
            hooks.pause = [&job, &run](std::chrono::milliseconds d) {
                job.pause(d);
                if (job.cancelled() && run->worker) run->worker->stop();
            };
            hooks.connected = [&observer](TUSB_CAN& w) { w.set_observer(observer); };
            // Shown once the run has ended, under the device's state.
            hooks.notice = [&job](const std::string& text) { job.note(text); };
            hooks.stop = stop;
            // Before INIT's "OK" arrives, which then says how the device was found.
            hooks.found = [found](int search_index) { *found = search_index; };
            run->result = ::Download_Auto(rq, hooks, run->worker);
        },
        [this, run] {
            worker_ = std::move(run->worker);
            auto_result_ = run->result;
            if (worker_) {
                Do_init = worker_->res_connessione() == 1;
                open_error_code_ = worker_->open_error_code();
            }
            if (auto_result_.port_failed) show_port_lost(QString::fromStdString(auto_result_.error));
            auto_done_ = true;
            show_auto_end();
            if (auto_result_.port_failed && !closing_) {
                // The same words as Connect by hand, and the same advice.
                if (open_error_code_ == EACCES)
                    messages_.error(this, permission_advice(t_, port_device(cl_.Com_Port)));
                else
                    messages_.error(this, QString::fromStdString(auto_result_.error));
            }
            emit automatic_sequence_finished(static_cast<int>(auto_result_.exit));
        },
        true);
}

void TFMain::show_auto_end()
{
    const AutoResult& r = auto_result_;
    const auto skipped = [this](UpdTxt why) { return t_(UpdTxt::UpdSkipped, t_(why)); };
    const auto failed = [this](const QString& why) { return t_(UpdTxt::UpdFailed, why); };
    const bool reached = r.init == status::Init_Ok;

    // Why a requested step that never ran did not run.
    UpdTxt why_not = UpdTxt::UpdWhyEarlierFailed;
    if (file_problem_) why_not = UpdTxt::UpdWhyFileMissing;
    else if (r.stopped) why_not = UpdTxt::UpdWhyStopped;
    else if (r.image_refused) why_not = UpdTxt::UpdWhyImageRefused;

    // INIT
    if (file_problem_) set_line(LInit, skipped(UpdTxt::UpdWhyFileMissing), kSkipColour);
    else if (reached) set_line(LInit, init_ok_text(r.search_index), kOkColour);
    else if (r.init == status::Init_Not_Found) set_line(LInit, t_(UpdTxt::UpdDeviceNotFound), kFailColour);
    else if (r.init == status::Init_Protection) set_line(LInit, failed(t_(UpdTxt::UpdWhyProtection)), kFailColour);
    else if (r.stopped) set_line(LInit, t_(UpdTxt::UpdStoppedLine), kFailColour);
    else if (r.image_refused) set_line(LInit, skipped(UpdTxt::UpdWhyImageRefused), kSkipColour);
    else set_line(LInit, failed(t_(UpdTxt::UpdPortNotOpen)), kFailColour);
    LInit->setToolTip(r.port_failed && !reached ? QString::fromStdString(r.error) : QString());

    // FIRMWARE and PROJECT: done, skipped (and why) or failed (and why).
    const auto finish_line = [&](QLabel* line, bool requested, int code, bool firmware) {
        line->setToolTip(QString());
        if (!requested) return set_line(line, skipped(UpdTxt::UpdWhyNotRequested), kSkipColour);
        if (file_problem_ && file_problem_firmware_ == firmware) {
            line->setToolTip(QString::fromStdString(*file_problem_));
            return set_line(line, t_(firmware ? UpdTxt::UpdFirmwareNotFound : UpdTxt::UpdProjectNotFound),
                            kFailColour);
        }
        // Refused before the port opened: this image's line says why, with its path.
        if (r.image_refused) {
            if (const auto why = image_refused_why(t_, firmware ? cl_.Firm_File : cl_.Proj_File, firmware ? 0 : 1)) {
                line->setToolTip(*why);
                // A path may break after each folder, so the line wraps inside the window.
                return set_line(line, failed(QString(*why).replace(QLatin1Char('/'), QStringLiteral("/\u200B"))),
                                kFailColour);
            }
        }
        if (!reached) return set_line(line, skipped(why_not), kSkipColour);
        switch (code) {
        case status::Ok: return set_line(line, t_(UpdTxt::UpdOk), kOkColour);
        case status::File_Not_Found:
            return set_line(line, t_(firmware ? UpdTxt::UpdFirmwareNotFound : UpdTxt::UpdProjectNotFound),
                            kFailColour);
        case status::Error_After_Read:
            line->setToolTip(QString::fromStdString(r.mismatch));
            return set_line(line, failed(t_(UpdTxt::UpdErrorAfterRead)), kFailColour);
        case status::Error:
            if (r.stopped) return set_line(line, t_(UpdTxt::UpdStoppedLine), kFailColour);
            return set_line(line, failed(t_(UpdTxt::UpdError)), kFailColour);
        case status::Writing:
        case status::Reading:
            // The line died in the middle of this step.
            line->setToolTip(QString::fromStdString(r.error));
            return set_line(line, failed(t_(UpdTxt::UpdPortLost)), kFailColour);
        default: return set_line(line, skipped(why_not), kSkipColour);
        }
    };
    finish_line(LFirm, cl_.PFirm, r.firm, true);
    finish_line(LProj, cl_.PProj, r.proj, false);

    // What the device does now.
    const auto in_boot = [this](UpdTxt why) { return t_(UpdTxt::UpdDeviceInBoot, t_(why)); };
    QString device;
    if (file_problem_) device = QString::fromStdString(*file_problem_) + QStringLiteral("\n") + t_(UpdTxt::UpdDeviceUntouched);
    else if (r.went_to_application) device = t_(UpdTxt::UpdDeviceRunsApp);
    else if (r.stopped) device = r.left_in_bootloader ? t_(UpdTxt::UpdDeviceInBoot, t_(UpdTxt::UpdWhyStopped) + QLatin1Char('.'))
                                       : t_(UpdTxt::UpdDeviceUntouched);
    else if (r.left_in_bootloader) device = in_boot(UpdTxt::UpdBootHalfImage);
    else if (r.port_failed) device = reached ? t_(UpdTxt::UpdDeviceUnknown) : t_(UpdTxt::UpdDeviceUntouched);
    else if (r.image_refused || r.init == status::Init_Not_Found) device = t_(UpdTxt::UpdDeviceUntouched);
    else if (r.init == status::Init_Protection) device = in_boot(UpdTxt::UpdWhyProtection) + QStringLiteral(".");
    else if (r.proj == status::Error || r.proj == status::Error_After_Read) device = in_boot(UpdTxt::UpdBootConfigFailed);
    else if (r.firm == status::Ok && !cl_.PProj) device = in_boot(UpdTxt::UpdBootFirmwareOnly);
    else device = t_(UpdTxt::UpdDeviceUnknown);
    LDevice->setText(device);
    LDevice->setToolTip(notes_.join(QStringLiteral("\n")));

    fit_auto_panel();
    Btn_Stop->hide();
    Btn_Close->show();
    Btn_Close->setDefault(true);
    Btn_Close->setFocus();
}
