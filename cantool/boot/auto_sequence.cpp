/*
 * Runs a whole download without a user: connect, find the device, check its protection word, write
 * the firmware, then the configuration, and start the application. Each step starts a request on
 * the worker and waits for it, and a port failure ends the run wherever it happens. The state
 * shown to the user and the state returned are the same r_, which later steps read to decide
 * whether to go on. Download_Auto wraps one run and turns its final state into the exit code.
 */
#include "cantool/boot/auto_sequence.h"

#include "cantool/boot/compare_file.h"
#include "cantool/boot/read_back_names.h"
#include "cantool/boot/status_lines.h"
#include "cantool/boot/tusb_can.h"
#include "common/path_ci.h"

using namespace std::chrono;
namespace fs = std::filesystem;

// A word of 0 passes whatever the key is; any other word must equal the key.
bool protection_accepted(std::uint32_t word, std::uint32_t key)
{
    return word == 0 || word == key;
}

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
    rq.timing = timing;
    return rq;
}

namespace {

// The image as named, or, when that does not exist, the same path with each
// folder and the file found whatever its case ("master" finds "MASTER").
fs::path find_image(const fs::path& file)
{
    // A name that is empty or exists comes back unchanged. When the search finds no regular file,
    // the name as given is returned, so the caller's own test fails on the name the user wrote.
    std::error_code ec;
    if (file.empty() || fs::is_regular_file(file, ec)) return file;
    const fs::path base = file.is_absolute() ? file.root_path() : fs::path(".");
    const fs::path found = resolve_ci(base, file.relative_path());
    return fs::is_regular_file(found, ec) ? found : file;
}

// Made for one run. It keeps references to the request, the hooks and the caller's worker pointer,
// so all three must outlive it.
class Sequence {
public:
    Sequence(const AutoRequest& rq, const AutoHooks& hooks, std::unique_ptr<TUSB_CAN>& worker)
        : rq_(rq), hooks_(hooks), worker_(worker)
    {
        pause_ = hooks.pause ? hooks.pause : PauseFn(plain_pause);
    }

    AutoResult run();

private:
    // Stores the codes before calling the hook. The stored values are also what run() and
    // image_step() read back to keep the other image's code.
    void show(int i, int f, int p)
    {
        r_.init = i;
        r_.firm = f;
        r_.proj = p;
        if (hooks_.show) hooks_.show(i, f, p);
    }
    std::string stamp() const { return hooks_.stamp ? hooks_.stamp() : time_stamp(local_stamp_now()); }
    // Waits for the worker; false (and the sequence ends) on a port failure.
    bool wait(milliseconds limit, bool transfer);
    bool port_failed() const { return worker_->last_outcome == TUSB_CAN::Outcome::PortError; }
    bool stop_on_port_error();
    // Both are needed: the request came to its end, and the device's last command had no error.
    bool ended_ok() const { return worker_->last_outcome == TUSB_CAN::Outcome::Done && !worker_->fErrorLastCommand; }
    // One image: write, optionally read back and compare. Returns the code.
    int image_step(const fs::path& file, std::uint8_t section, bool read_back, bool with_record,
                   const std::function<fs::path()>& read_back_name);
    void go_to_application();

    const AutoRequest& rq_;
    const AutoHooks& hooks_;
    std::unique_ptr<TUSB_CAN>& worker_;
    PauseFn pause_;
    AutoResult r_;
};

// Waits for the request just started. False means that r_ already holds the port failure and that
// the hook was told, so callers only have to leave.
bool Sequence::wait(milliseconds limit, bool transfer)
{
    std::function<void()> tick;
    if (transfer && hooks_.progress) tick = [this] { hooks_.progress(*worker_); };
    const bool ended = wait_worker(*worker_, limit, pause_, tick);
    if (!ended) {
        // The worker stopped answering its own bounds; treat it as a dead line.
        r_.port_failed = true;
        r_.error = "the converter did not finish the request in time";
        if (hooks_.port_error) hooks_.port_error(r_.error);
        return false;
    }
    // One more call after the end, so that the display gets the final state and not that of the
    // last tick.
    if (transfer && hooks_.progress) hooks_.progress(*worker_);
    return !stop_on_port_error();
}

bool Sequence::stop_on_port_error()
{
    if (!port_failed()) return false;
    r_.port_failed = true;
    r_.error = worker_->last_error;
    if (hooks_.port_error) hooks_.port_error(r_.error);
    return true;
}

// Gives a status code, or -1 after a port failure that wait() has already recorded; on -1 the
// caller must stop without using the port again. Section 0 is the firmware and 1 the
// configuration.
int Sequence::image_step(const fs::path& file, std::uint8_t section, bool read_back, bool with_record,
                         const std::function<fs::path()>& read_back_name)
{
    TUSB_CAN& w = *worker_;
    const fs::path image = find_image(file);
    std::error_code ec;
    // Tested before any request is started, so a missing file leaves this area of the device
    // untouched.
    if (!fs::is_regular_file(image, ec)) return status::File_Not_Found;

    w.filename = image.string();
    int dim = 0;
    if (w.write_mem_prg(section, dim) != 1) return status::Error;
    // Only the code of the section being written changes to Writing; the other image keeps the
    // code it had.
    const int keep_firm = r_.firm, keep_proj = r_.proj;
    section == 0 ? show(1, status::Writing, keep_proj) : show(1, keep_firm, status::Writing);
    if (!wait(stall_limit(rq_.timing), true)) return -1;
    if (!ended_ok()) return status::Error;

    pause_(milliseconds(500));
    if (with_record) {
        // The firmware record (first address, end address, byte sum) tells
        // the bootloader that a whole image is there.
        if (w.Write_Internal_Data(12, 0, 2) != 1) return status::Error;
        // 1.1 s in all, cut into 100 ms pieces so that a pause hook gets control in between.
        for (int i = 0; i < 11; ++i) pause_(milliseconds(100));
        if (!wait(single_request_limit(rq_.timing), false)) return -1;
        if (!ended_ok()) return status::Error;
    }
    // Without a read-back, Ok means that the requests ended without error, not that the content
    // was compared.
    if (!read_back) return status::Ok;

    // The name is asked for only now, so its time stamp is that of the read-back and not of the
    // start of the run.
    const fs::path back = read_back_name();
    w.filename = back.string();
    if (w.read_mem_prg(section, dim) != 1) return status::Error;
    section == 0 ? show(1, status::Reading, r_.proj) : show(1, r_.firm, status::Reading);
    // A read that breaks off removes its partial file, here and below. After a completed read the
    // file stays, also when the comparison fails.
    if (!wait(stall_limit(rq_.timing), true)) {
        fs::remove(back, ec);
        return -1;
    }
    if (!ended_ok()) {
        fs::remove(back, ec);
        return status::Error;
    }
    return Confronta_File(image, back) ? status::Ok : status::Error_After_Read;
}

// Called after the image codes are set and does not change them. A port failure during this
// request still sets port_failed, so the exit code becomes Port_Error even if the images were
// written well.
void Sequence::go_to_application()
{
    pause_(milliseconds(500));
    if (worker_->start_go_to_app() != 1) return;
    if (!wait(single_request_limit(rq_.timing), false)) return;
    r_.went_to_application = ended_ok();
}

// The early returns leave r_ as the last show() set it, and auto_exit_code reads it from there.
// The firmware goes first because its failure rules out the configuration. A configuration that
// ended in a write error or a mismatch is not followed by the request to start the application.
AutoResult Sequence::run()
{
    const int F0 = rq_.PFirm ? 1 : 0;
    const int P0 = rq_.PProj ? 1 : 0;

    // 1. Connect; the search below reports a port that did not open.
    show(0, F0, P0);
    worker_ = std::make_unique<TUSB_CAN>(rq_.Com_Port, rq_.timing);
    worker_->start();
    if (hooks_.connected) hooks_.connected(*worker_);
    wait_connected(*worker_, rq_.timing.open_delay + milliseconds(700), pause_);
    TUSB_CAN& w = *worker_;

    // 2. Find the device.
    if (w.start_search(rq_.CAN_Baud) != 1 || !wait(search_limit(rq_.timing), false)) {
        // wait() reports its own failures; this is for a search that could not be started, so the
        // hook is called once in either case.
        if (!r_.port_failed) {
            r_.port_failed = true;
            r_.error = w.open_error().empty() ? "the port could not be used" : w.open_error();
            if (hooks_.port_error) hooks_.port_error(r_.error);
        }
        return r_;
    }
    if (w.search_result <= 0) {
        show(status::Init_Not_Found, status::Firm_Protection, status::Proj_Protection);
        return r_;
    }

    // 3. Protection word.
    if (w.read_protection() != 1 || !wait(single_request_limit(rq_.timing), false)) return r_;
    // The error flag is tested first, because after a failed command the word does not count as an
    // answer.
    if (w.fErrorLastCommand || !protection_accepted(w.Protection, rq_.protection_key)) {
        show(status::Init_Protection, status::Firm_Protection, status::Proj_Protection);
        return r_;
    }

    // 4.
    show(status::Init_Ok, F0, P0);
    pause_(milliseconds(500));

    // 5. Firmware.
    if (rq_.PFirm) {
        // The function for the name is only called if the write succeeded and a read-back is
        // asked.
        const int f = image_step(rq_.Firm_File, 0, rq_.PRFirm, true,
                                 [this] { return firmware_read_back_name(find_image(rq_.Firm_File), stamp()); });
        if (f < 0) return r_;
        show(1, f, r_.proj);
    }

    // 6. A firmware step that did not end OK: restart the application, skip the project.
    pause_(milliseconds(500));
    // Not_Used lets a run without firmware go on to the configuration.
    if (r_.firm != status::Not_Used && r_.firm != status::Ok) {
        go_to_application();
        return r_;
    }

    // 7. Configuration.
    if (rq_.PProj) {
        const int p = image_step(rq_.Proj_File, 1, rq_.PRProj, false,
                                 [this] { return project_read_back_name(find_image(rq_.Proj_File), stamp()); });
        if (p < 0) return r_;
        show(1, r_.firm, p);
    }

    // 8.
    if (r_.proj == status::Ok || r_.proj == status::File_Not_Found) go_to_application();
    return r_;
}

// Any code without a case of its own, such as Error, counts as a write error.
ToolExit code_for_step(int code)
{
    switch (code) {
    case status::File_Not_Found: return ToolExit::File_Not_Found;
    case status::Error_After_Read: return ToolExit::Verify_Mismatch;
    default: return ToolExit::Write_Error;
    }
}

} // namespace

// The first cause wins, so the order matters. After a port failure the image codes may still say
// Writing, so that is tested first. When the firmware fails, the configuration was skipped, and
// the firmware's code is the one returned.
ToolExit auto_exit_code(const AutoResult& r, bool firmware_requested, bool project_requested)
{
    if (r.port_failed) return ToolExit::Port_Error;
    if (r.init == status::Init_Not_Found) return ToolExit::Device_Not_Found;
    if (r.init == status::Init_Protection) return ToolExit::Protection_Refused;
    if (r.init != status::Init_Ok) return ToolExit::Port_Error;
    if (firmware_requested && r.firm != status::Ok) return code_for_step(r.firm);
    if (project_requested && r.proj != status::Ok) return code_for_step(r.proj);
    return ToolExit::Ok;
}

// The worker is created inside the run but belongs to the caller, who can still ask it for details
// afterwards.
AutoResult Download_Auto(const AutoRequest& request, const AutoHooks& hooks, std::unique_ptr<TUSB_CAN>& worker)
{
    Sequence s(request, hooks, worker);
    AutoResult r = s.run();
    r.exit = auto_exit_code(r, request.PFirm, request.PProj);
    return r;
}
