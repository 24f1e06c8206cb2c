/*
 * Runs the whole unattended update: it checks the images, opens the port, finds the device, writes
 * the firmware and then the configuration, and decides whether the device may start its
 * application. Each step records its outcome in one shared result and reports it through the
 * optional hooks. When the run ends, that result is turned into the exit status. Whether blocks
 * were sent matters throughout, because a device that may hold half an image is left in its
 * bootloader.
 */
#include "cantool/boot/procedures/auto_sequence.h"

#include "cantool/boot/protocol/device_map.h"
#include "cantool/boot/procedures/device_start.h"
#include "cantool/boot/procedures/image_step.h"
#include "cantool/boot/procedures/rate_memory.h"
#include "cantool/boot/procedures/read_back_names.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/stop_request.h"
#include "cantool/boot/worker/tusb_can.h"
#include "common/atomic_file.h"
#include "common/path_ci.h"

using namespace std::chrono;
namespace fs = std::filesystem;

AutoRequest auto_request_from(const ToolCommandLine& cl, const Timing& timing)
{
    AutoRequest rq;
    rq.Com_Port = cl.Com_Port;
    rq.CAN_Baud = cl.CAN_Baud;
    rq.PFirm = cl.PFirm;
    rq.PRFirm = cl.PRFirm;
    rq.PProj = cl.PProj;
    rq.PRProj = cl.PRProj;
    rq.Firm_File = cl.Firm_File;
    rq.Proj_File = cl.Proj_File;
    rq.protection_key = cl.options.protection_key;
    rq.try_first = cl.options.try_first;
    // The one field taken neither from the command line nor from the timing argument.
    rq.rate_memory = RateMemory::default_file();
    rq.timing = timing;
    return rq;
}

// Tries the path exactly as given, then a lookup that ignores case. When neither finds a regular
// file the input comes back unchanged, so callers must still check that it exists.
fs::path find_image(const fs::path& file)
{
    std::error_code ec;
    if (file.empty() || fs::is_regular_file(file, ec)) return file;
    // An absolute path is searched from its root, any other from the current folder.
    const fs::path base = file.is_absolute() ? file.root_path() : fs::path(".");
    const fs::path found = resolve_ci(base, file.relative_path());
    return fs::is_regular_file(found, ec) ? found : file;
}

// Gives nothing for a path that is missing, is a folder or can't be read. That differs from an
// empty vector, which stands for a file without bytes.
std::optional<std::vector<std::uint8_t>> read_image_file(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::string bytes;
    if (!read_file(file, bytes)) return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

namespace {

// One object serves one run. It keeps references to the request, the hooks and the caller's worker
// pointer, so all three must outlive it.
class Sequence {
public:
    Sequence(const AutoRequest& rq, const AutoHooks& hooks, std::unique_ptr<TUSB_CAN>& worker)
        : rq_(rq), hooks_(hooks), worker_(worker)
    {
        pause_ = hooks.pause ? hooks.pause : PauseFn(plain_pause);
    }

    AutoResult run();

private:
    // Stores the codes as well as reporting them, so r_ always holds what was last shown. Callers
    // pass r_.firm or r_.proj back in to leave that line as it is.
    void show(int i, int f, int p)
    {
        r_.init = i;
        r_.firm = f;
        r_.proj = p;
        if (hooks_.show) hooks_.show(i, f, p);
    }
    void notice(const std::string& text)
    {
        if (hooks_.notice) hooks_.notice(text);
    }
    void port_failure(const std::string& text)
    {
        r_.port_failed = true;
        r_.error = text;
        if (hooks_.port_error) hooks_.port_error(text);
    }
    std::string stamp() const { return hooks_.stamp ? hooks_.stamp() : time_stamp(local_stamp_now()); }
    // Empty or too large images are refused before anything is sent.
    bool images_fit();
    // One image through the image step; returns the line's code, -1 when the port failed.
    int image(const fs::path& file, std::uint8_t section, bool read_back, bool record,
              const std::function<fs::path(const fs::path&)>& read_back_name);
    void go_to_application();
    bool stopping() const { return hooks_.stop && hooks_.stop->requested(); }
    // Ends the sequence for a stop request and says what the device does now.
    AutoResult& end_stopped(bool device_found, const std::string& during);

    const AutoRequest& rq_;
    const AutoHooks& hooks_;
    std::unique_ptr<TUSB_CAN>& worker_;
    PauseFn pause_;
    AutoResult r_;
    // These two flags decide at the end of a run, or on a stop, whether the device may hold a
    // partly written image.
    bool firmware_blocks_sent_ = false;
    bool project_blocks_sent_ = false;
    std::string stopped_step_;             // the worker's words for a stopped image step
};

bool Sequence::images_fit()
{
    // Each entry holds whether the image is wanted, its path and its section: 0 for firmware, 1
    // for configuration.
    const std::pair<bool, std::pair<const fs::path*, std::uint8_t>> images[] = {
        {rq_.PFirm, {&rq_.Firm_File, 0}}, {rq_.PProj, {&rq_.Proj_File, 1}}};
    for (const auto& [wanted, which] : images) {
        if (!wanted) continue;
        const auto bytes = read_image_file(find_image(*which.first));
        if (!bytes) continue; // a missing file is reported in its own step, with its path
        const std::string why = image_refusal(which.second, bytes->size());
        if (why.empty()) continue;
        r_.image_refused = true;
        notice((which.second == 0 ? "Firmware image refused: " : "Configuration image refused: ") +
               which.first->string() + ": " + why);
        // The loop goes on after a refusal, so two bad images give two notices and both lines end
        // at Error. Init stays at 0 because no device has been contacted.
        which.second == 0 ? show(0, status::Error, r_.proj) : show(0, r_.firm, status::Error);
    }
    return !r_.image_refused;
}

int Sequence::image(const fs::path& file, std::uint8_t section, bool read_back, bool record,
                    const std::function<fs::path(const fs::path&)>& read_back_name)
{
    const fs::path found = find_image(file);
    const auto bytes = read_image_file(found);
    // Returns before any block is sent, so the sent flag stays false and run() can still send the
    // device back to its application.
    if (!bytes) return status::File_Not_Found;

    ImageStepOptions o;
    o.with_record = record;
    o.read_back = read_back;
    o.pause_after_write = rq_.timing.step_pause;
    o.record_pause = rq_.timing.record_pause;
    o.record_pauses = rq_.timing.record_pauses;
    // The name is built from the path actually found, whose case may differ from the one
    // requested.
    if (read_back) o.read_back_file = read_back_name(found);
    // The lambda holds references to this call's variables, so it must not be used after image()
    // returns. Phases other than writing and reading leave the lines alone.
    o.on_phase = [&](ImagePhase p) {
        const int code = p == ImagePhase::Writing ? status::Writing : p == ImagePhase::Reading ? status::Reading : -1;
        if (code < 0) return;
        section == 0 ? show(1, code, r_.proj) : show(1, r_.firm, code);
    };
    if (hooks_.progress) o.tick = [this] { hooks_.progress(*worker_); };

    const ImageStepResult s = run_image_step(*worker_, *bytes, section, o, pause_);
    // Recorded ahead of every return below, because a failed or stopped step needs the flag most.
    if (section == 0) firmware_blocks_sent_ = s.blocks_sent;
    else project_blocks_sent_ = s.blocks_sent;
    if (hooks_.progress && s.phase != ImagePhase::Writing) hooks_.progress(*worker_);
    // Failing to save the read-back is only a notice; the outcome is still decided by the checks
    // that follow.
    if (!s.read_back_file_error.empty())
        notice("Read-back file could not be written (compared in memory): " + s.read_back_file_error);
    if (s.port_failed) {
        port_failure(s.error);
        // Negative, so it can't be mistaken for a status code; run() then ends without touching
        // the line again.
        return -1;
    }
    if (s.ok) return status::Ok;
    if (s.stopped) {
        r_.stopped = true;
        // Kept for the final notice, and reads for example "while writing the firmware (...)" with
        // the worker's own words in the brackets.
        stopped_step_ = std::string(s.phase == ImagePhase::Reading ? "while reading back " : "while writing ") +
                        (section == 0 ? "the firmware" : "the configuration") + " (" + s.error + ")";
        return status::Error;
    }
    if (s.line_spoils) {
        r_.line_spoils = true;
        notice((section == 0 ? "Firmware read-back: " : "Configuration read-back: ") + s.error);
        return status::Error;
    }
    if (s.difference) {
        r_.mismatch = mismatch_text(*s.difference);
        if (hooks_.difference) hooks_.difference(section, *s.difference);
        notice((section == 0 ? "Firmware read-back differs: " : "Configuration read-back differs: ") + r_.mismatch);
        return status::Error_After_Read;
    }
    return status::Error;
}

// Asks the device to leave its bootloader and waits for the outcome. If the request can't be
// started, or doesn't end well, went_to_application isn't set, and end_stopped words its message
// from that.
void Sequence::go_to_application()
{
    pause_(rq_.timing.step_pause);
    if (worker_->start_go_to_app() != 1) return;
    const AwaitedRequest a = await_request(*worker_, single_request_limit(rq_.timing), pause_);
    if (a.line_failed) port_failure(a.error);
    r_.went_to_application = a.ok();
}

// The tests run from the most to the least that has happened: blocks sent, device found, worker
// made, nothing at all. Sent blocks must come first, since a found device would otherwise be told
// to start a possibly incomplete image.
AutoResult& Sequence::end_stopped(bool device_found, const std::string& during)
{
    r_.stopped = true;
    if (firmware_blocks_sent_ || project_blocks_sent_) {
        // Whatever was written may be half an image: only a good update may start it.
        r_.left_in_bootloader = true;
        r_.stopped_state = "the device stays in its bootloader";
    } else if (device_found) {
        go_to_application();
        r_.stopped_state = r_.went_to_application
                               ? "nothing was written; the device was told to start its application"
                               : "nothing was written; the device did not take the go-to-application and may "
                                 "wait in its bootloader";
    } else if (worker_) {
        r_.stopped_state = "nothing was written; the device was not found yet (one that heard a boot request "
                           "waits in its bootloader)";
    } else {
        r_.stopped_state = "nothing was sent to the device";
    }
    notice("Stopped on request" + (during.empty() ? std::string() : " " + during) + ": " + r_.stopped_state);
    return r_;
}

AutoResult Sequence::run()
{
    // 1 is Pending and 0 is Not_Used, so a line that wasn't asked for shows as unused from the
    // start.
    const int F0 = rq_.PFirm ? 1 : 0;
    const int P0 = rq_.PProj ? 1 : 0;

    // 1. Connect; the search below reports a port that did not open.
    show(0, F0, P0);
    // Done before the port is opened, so a refused image leaves the device undisturbed.
    if (!images_fit()) return r_;
    if (stopping()) return end_stopped(false, "before the port was opened");
    worker_ = std::make_unique<TUSB_CAN>(rq_.Com_Port, rq_.timing);
    // The stop request and the connected hook are both in place before start(), so the worker
    // doesn't begin without them.
    if (hooks_.stop) worker_->set_stop_request(hooks_.stop);
    if (hooks_.connected) hooks_.connected(*worker_);
    worker_->start();

    // 2. Find the device and check its protection word (device_start.h).
    const DeviceStartRequest start{rq_.Com_Port, rq_.CAN_Baud, rq_.try_first, rq_.rate_memory, rq_.protection_key};
    const DeviceStart s = start_device(*worker_, start, pause_, hooks_.found);
    r_.search_index = s.search_index;
    // With no reads there is no protection word to report, so the hook is skipped.
    if (hooks_.protection && s.protection.reads > 0) hooks_.protection(s.protection);
    switch (s.outcome) {
    case DeviceStart::Outcome::Ready: break;
    case DeviceStart::Outcome::PortFailed: port_failure(s.error); return r_;
    case DeviceStart::Outcome::NotFound:
        show(status::Init_Not_Found, status::Firm_Protection, status::Proj_Protection);
        return r_;
    case DeviceStart::Outcome::Stopped:
        // Whether the device had been found decides if end_stopped tries to send it back to its
        // application.
        return s.device_found() ? end_stopped(true, "before anything was written")
                                : end_stopped(false, "during the device search");
    case DeviceStart::Outcome::LineSpoils:
        r_.line_spoils = true;
        notice(std::string("Protection word: ") + Line_Spoils_Text + " (" + std::to_string(s.protection.reads) +
               " reads, no two alike)");
        // Shares the refused display and the way back to the application. The exit status still
        // differs, because auto_exit_code tests line_spoils before the protection code.
        [[fallthrough]];
    case DeviceStart::Outcome::ProtectionRefused:
        // Nothing was written: the device goes back to its application.
        show(status::Init_Protection, status::Firm_Protection, status::Proj_Protection);
        go_to_application();
        return r_;
    }

    // 4.
    show(status::Init_Ok, F0, P0);
    pause_(rq_.timing.step_pause);
    if (stopping()) return end_stopped(true, "before anything was written");

    // 5. Firmware.
    if (rq_.PFirm) {
        const int f = image(rq_.Firm_File, 0, rq_.PRFirm, true,
                            [this](const fs::path& found) { return firmware_read_back_name(found, stamp()); });
        // The port failure was already reported inside image().
        if (f < 0) return r_;
        // The line gets its final code before the stop check, so a stopped write shows Error and
        // not a write in progress.
        show(1, f, r_.proj);
        if (r_.stopped) return end_stopped(true, stopped_step_);
    }

    // 6. A firmware step that did not end OK skips the project. The device
    // is told to start its application only when no firmware block was
    // sent: after that it may hold half an image, and its bootloader is
    // the safe place to stay until a good update.
    pause_(rq_.timing.step_pause);
    // If firmware blocks were sent, a stop here leaves the device in its bootloader even when the
    // firmware step ended OK.
    if (stopping()) return end_stopped(true, "before the configuration was written");
    if (r_.firm != status::Not_Used && r_.firm != status::Ok) {
        // A missing firmware file (code 7) gets here with nothing sent, so the old application can
        // be started again.
        if (!firmware_blocks_sent_) {
            go_to_application();
        } else {
            r_.left_in_bootloader = true;
            notice("The device stays in its bootloader: its firmware was not completely written and verified");
        }
        return r_;
    }

    // 7. Configuration.
    if (rq_.PProj) {
        // Unlike the firmware, the configuration is written without the record step.
        const int p = image(rq_.Proj_File, 1, rq_.PRProj, false,
                            [this](const fs::path& found) { return project_read_back_name(found, stamp()); });
        if (p < 0) return r_;
        show(1, r_.firm, p);
        if (r_.stopped) return end_stopped(true, stopped_step_);
    }

    // 8.
    if (r_.proj == status::Ok || r_.proj == status::File_Not_Found) {
        go_to_application();
    } else if (project_blocks_sent_) {
        r_.left_in_bootloader = true;
        notice("The device stays in its bootloader: its configuration was not completely written and verified");
    }
    return r_;
}

// Plain Error and any code not listed count as a write error.
ToolExit code_for_step(int code)
{
    switch (code) {
    case status::File_Not_Found: return ToolExit::File_Not_Found;
    case status::Error_After_Read: return ToolExit::Verify_Mismatch;
    default: return ToolExit::Write_Error;
    }
}

} // namespace

// The order of the tests sets the priority when several things went wrong: a stop outranks a port
// failure, and a spoiled line outranks a refused protection word. Firmware is judged before
// configuration, so firm 6 with proj still at 1 gives Verify_Mismatch.
ToolExit auto_exit_code(const AutoResult& r, bool firmware_requested, bool project_requested)
{
    if (r.image_refused) return ToolExit::Image_Refused;
    if (r.stopped) return ToolExit::Write_Error;
    if (r.port_failed) return ToolExit::Port_Error;
    if (r.init == status::Init_Not_Found) return ToolExit::Device_Not_Found;
    if (r.line_spoils) return ToolExit::Write_Error;
    if (r.init == status::Init_Protection) return ToolExit::Protection_Refused;
    // Init never reached OK and no earlier test explains why, so it counts as a port error.
    if (r.init != status::Init_Ok) return ToolExit::Port_Error;
    if (firmware_requested && r.firm != status::Ok) return code_for_step(r.firm);
    if (project_requested && r.proj != status::Ok) return code_for_step(r.proj);
    return ToolExit::Ok;
}

// The worker is created in the caller's pointer and is still there after the return, so the caller
// decides when it is released.
AutoResult Download_Auto(const AutoRequest& request, const AutoHooks& hooks, std::unique_ptr<TUSB_CAN>& worker)
{
    Sequence s(request, hooks, worker);
    AutoResult r = s.run();
    r.exit = auto_exit_code(r, request.PFirm, request.PProj);
    return r;
}
