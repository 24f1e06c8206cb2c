/*
 * Carries out one run without a window, from the parsed command line to the exit status. It first
 * settles what can fail without the device: the options, the trace, the events output and the
 * input files. Then it either hands over to run_read_config or fills a set of hooks and lets
 * Download_Auto do the work, calling back for each report. The hooks pass the same happenings to
 * the printed lines, the trace and the JSON events; the last two are optional, so their pointers
 * may be null. The result is finally turned into messages, closing events and the status.
 */
#include "cantool/boot/command/headless_run.h"

#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/command/input_files.h"
#include "cantool/boot/procedures/read_config.h"
#include "cantool/link/trace.h"
#include "cantool/boot/worker/search_order.h"
#include "cantool/boot/command/status_lines.h"
#include "cantool/boot/worker/stop_request.h"
#include "cantool/boot/command/timing_options.h"
#include "cantool/boot/worker/tusb_can.h"
#include "cantool/can/open_channel.h"
#include "cantool/events/run_events.h"
#include "cantool/events/step_events.h"
#include "common/bytes.h"
#include "common/sha256.h"

#include <array>
#include <chrono>
#include <ostream>

namespace {

using Clock = std::chrono::steady_clock;

// Remembers what was last printed, so that repeated reports give no repeated lines. The output
// stream must outlive it.
class LinePrinter {
public:
    explicit LinePrinter(std::ostream& out) : out_(out) {}

    void show(int init, int firm, int proj)
    {
        const std::array<int, 3> codes = {init, firm, proj};
        static constexpr std::array<StatusLine, 3> lines = {StatusLine::Init, StatusLine::Firm, StatusLine::Proj};
        for (std::size_t i = 0; i < 3; ++i) {
            // The first call prints the three lines whatever their codes; later calls print just
            // those whose code changed.
            if (shown_ && codes[i] == last_[i]) continue;
            out_ << status_caption(lines[i]) << ' ' << status_text(lines[i], codes[i]).text << '\n';
        }
        out_.flush();
        last_ = codes;
        shown_ = true;
        // Forgetting the percentage lets the next phase print its first value at once, even if it
        // equals the last one of the phase before.
        last_percent_ = -1;
    }

    // At most four lines a second, and each value once; true when printed.
    bool progress(int percent)
    {
        const auto now = Clock::now();
        if (percent == last_percent_) return false;
        // 100 is let through whatever the time, so the end of a phase is not lost. With 10 printed
        // at 0 ms, 11 at 100 ms is dropped and 12 at 260 ms is printed; a dropped value does not
        // restart the interval.
        if (percent != 100 && last_percent_ >= 0 && now - last_print_ < std::chrono::milliseconds(250)) return false;
        // The section is taken from the codes last given to show(): the firmware line while its
        // code is writing or reading, otherwise the configuration line.
        const bool firmware = last_[1] == status::Writing || last_[1] == status::Reading;
        out_ << (firmware ? status_caption(StatusLine::Firm) : status_caption(StatusLine::Proj)) << ' ' << percent
             << " %\n";
        out_.flush();
        last_percent_ = percent;
        last_print_ = now;
        return true;
    }

private:
    std::ostream& out_;
    std::array<int, 3> last_{};
    bool shown_ = false;
    int last_percent_ = -1;
    Clock::time_point last_print_{};
};

const char* adapter_name(const std::string& port)
{
    switch (read_port(port).kind) {
    case AdapterKind::Slcan: return "slcan";
    case AdapterKind::SocketCan: return "socketcan";
    case AdapterKind::Converter: break;
    }
    return "converter";
}

// The steps come out in the fixed order write firmware, read back, write configuration, read back,
// whatever the result of earlier ones will be.
std::vector<RunStep> steps_asked(const ToolCommandLine& cl)
{
    std::vector<RunStep> steps;
    const std::pair<bool, RunStep> all[] = {
        {cl.PFirm, RunStep::FW}, {cl.PRFirm, RunStep::FR}, {cl.PProj, RunStep::PW}, {cl.PRProj, RunStep::PR}};
    for (const auto& [asked, step] : all)
        if (asked) steps.push_back(step);
    return steps;
}

// The images the run is to write, as found, with their digests (those that can be read).
std::vector<EventImage> images_asked(const ToolCommandLine& cl)
{
    std::vector<EventImage> images;
    const std::pair<bool, std::pair<const char*, const std::string*>> all[] = {
        {cl.PFirm, {"firmware", &cl.Firm_File}}, {cl.PProj, {"configuration", &cl.Proj_File}}};
    for (const auto& [asked, image] : all) {
        if (!asked) continue;
        const auto found = find_image(*image.second);
        // A file that cannot be read is left out of the list without an error here;
        // check_input_files reports the missing file afterwards.
        if (const auto bytes = read_image_file(found))
            images.push_back({image.first, std::filesystem::absolute(found).string(), bytes->size(), sha256_hex(*bytes)});
    }
    return images;
}

std::string pace_asked(const ToolCommandLine& cl)
{
    return cl.options.pace.empty() ? std::string(cl.options.fast ? "fast" : "standard") : cl.options.pace;
}

const char* protection_outcome(ProtectionRead::Outcome o)
{
    switch (o) {
    case ProtectionRead::Outcome::Read: return "read";
    case ProtectionRead::Outcome::NoAnswer: return "no answer";
    case ProtectionRead::Outcome::Unsteady: return "unsteady";
    case ProtectionRead::Outcome::LineFailed: return "line failed";
    case ProtectionRead::Outcome::Stopped: return "stopped";
    }
    return "";
}

// What the device does after the run, in a few words (the end event, a batch's records).
std::string device_after(const AutoResult& r)
{
    if (r.went_to_application) return "running its application";
    if (r.left_in_bootloader) return "waiting in its bootloader";
    if (r.stopped && !r.stopped_state.empty()) return r.stopped_state;
    if (r.port_failed) return r.search_index > 0 ? "unknown: the line failed once it was in its bootloader" : "unknown: the line failed";
    if (r.init == status::Init_Not_Found) return "not found";
    // A refused or unreadable protection word sends it back to its application; it did not take that.
    if (r.init == status::Init_Protection) return "may wait in its bootloader: it did not take the go-to-application";
    // Found, and nothing told it to leave (a firmware written without a configuration ends so).
    if (r.search_index > 0) return "waiting in its bootloader";
    return "not touched";
}

std::string why_skipped(const AutoResult& r)
{
    if (r.image_refused) return "an image was refused; nothing was sent";
    if (r.port_failed) return "the line failed";
    if (r.init == status::Init_Not_Found) return "the device was not found";
    // Stands before the plain protection case so that a word that could not be read because of the
    // line is not reported as one that was refused.
    if (r.line_spoils && r.init != status::Init_Ok) return "the protection word could not be read: the line spoils the data";
    if (r.init == status::Init_Protection) return "the protection word was refused";
    return "an earlier step did not end OK";
}

} // namespace

int run_without_window(const ToolCommandLine& cl, std::ostream& out, std::ostream& err, StopRequest* stop)
{
    if (!cl.automatic() && !cl.reads_config()) {
        err << "Nothing to do: give FW or PW at their positions, or --read-config (see --help).\n";
        return static_cast<int>(ToolExit::Usage);
    }
    if (cl.automatic() && cl.reads_config()) {
        err << "--read-config reads only: leave FW and PW out.\n";
        return static_cast<int>(ToolExit::Usage);
    }
    // A copy, because the command line is const and timing_from_options may add errors of its own.
    // They are all printed before the run ends, so the user sees them together.
    std::vector<std::string> errors = cl.options.errors;
    const Timing timing = timing_from_options(cl.options, errors);
    for (const auto& e : errors) err << e << '\n';
    if (!errors.empty()) return static_cast<int>(ToolExit::Usage);

    // The trace must be writable before anything goes to the device.
    std::unique_ptr<Trace> trace;
    if (!cl.options.trace_file.empty()) {
        std::string why;
        trace = Trace::open(cl.options.trace_file, why);
        if (!trace) {
            err << "Cannot write the trace: " << why << '\n';
            return static_cast<int>(ToolExit::Usage);
        }
    }
    // The events (--jsonl): on standard output the status lines make way for them.
    std::unique_ptr<RunEvents> events;
    if (!cl.options.jsonl.empty()) {
        std::string why;
        events = RunEvents::open(cl.options.jsonl, out, why);
        if (!events) {
            err << "Cannot write the events: " << why << '\n';
            return static_cast<int>(ToolExit::Usage);
        }
    }
    std::ostream& lines = cl.options.jsonl == "-" ? err : out;
    // Sent before the input files are checked, so a run that ends on a missing file still has both
    // its start and its end event. Returns above this point leave no events.
    if (events) events->start(cl.Com_Port, adapter_name(cl.Com_Port), cl.CAN_Baud, steps_asked(cl),
                              cl.reads_config() ? std::vector<EventImage>{} : images_asked(cl), pace_asked(cl));
    if (cl.reads_config()) {
        const int code = run_read_config(cl, timing, trace.get(), lines, err, stop);
        if (events) events->end(code, pace_asked(cl), false, code == 0 ? "running its application" : "see the messages");
        return code;
    }
    // Null exactly when there are no events, so code that has tested `events` may use `steps`
    // without a test of its own.
    StepEvents* steps = nullptr;
    std::unique_ptr<StepEvents> step_events;
    if (events) {
        step_events = std::make_unique<StepEvents>(*events, steps_asked(cl));
        steps = step_events.get();
    }
    // Every file to write is read before the port opens: a missing one ends the run with nothing sent.
    if (const auto problem = check_input_files(cl)) {
        lines << status_caption(problem->firmware ? StatusLine::Firm : StatusLine::Proj) << ' '
              << status_text(problem->firmware ? StatusLine::Firm : StatusLine::Proj, status::File_Not_Found).text << '\n';
        err << problem->text() << '\n';
        if (events) {
            events->message("error", problem->text());
            steps->show(problem->firmware ? status::File_Not_Found : 0, problem->firmware ? 0 : status::File_Not_Found, false);
            steps->finish(false, "", "a file to write was not found; nothing was sent");
            events->end(static_cast<int>(ToolExit::File_Not_Found), pace_asked(cl), false, "not touched");
        }
        return static_cast<int>(ToolExit::File_Not_Found);
    }
    const AutoRequest rq = auto_request_from(cl, timing);
    const auto stopping = [stop] { return stop && stop->requested(); };

    LinePrinter printer(lines);
    AutoHooks hooks;
    // The hooks capture locals of this function by reference, so they are valid only until it
    // returns; Download_Auto has to be finished with them by then.
    hooks.show = [&](int i, int f, int p) {
        printer.show(i, f, p);
        if (steps) steps->show(f, p, stopping());
    };
    hooks.progress = [&](const TUSB_CAN& w) {
        const int percent = w.progress_percent();
        // The event is tied to the printed line, so the events have the same limit of four values
        // a second as the lines.
        if (printer.progress(percent) && steps)
            if (const auto step = steps->current()) events->progress(*step, percent);
    };
    hooks.port_error = [&](const std::string& text) {
        err << "Port error: " << text << '\n';
        if (events) events->message("error", "Port error: " + text);
    };
    hooks.notice = [&](const std::string& text) {
        err << text << '\n';
        if (trace) trace->note(text);
        if (events) events->message("notice", text);
    };
    hooks.connected = [&](TUSB_CAN& w) {
        w.set_trace(trace.get());
        // Retries are counted by the worker, on its own thread, per request.
        if (steps)
            w.set_observer({{}, [steps](const RequestResult& r) {
                                if (r.retries > 0)
                                    steps->add_retries(r.retries, "the request at 0x" + hex_upper(r.first_address, 5));
                            }});
    };
    hooks.stop = stop;
    int found_index = -1;
    bool found_told = false;
    hooks.found = [&](int search_index) {
        std::string words = search_words(search_index);
        words[0] = 'D';
        lines << words << '\n';
        lines.flush();
        // Only noted here: the found event waits for the protection hook, where the MAC address
        // read from the device may be known and can go into it.
        found_index = search_index;
    };
    hooks.protection = [&](const ProtectionRead& read) {
        if (!events) return;
        std::optional<MacAddress> mac;
        if (read.mac) mac = *read.mac;
        events->found(found_index, mac);
        found_told = true;
        const bool word_known = read.outcome == ProtectionRead::Outcome::Read;
        // The word is passed on only if it was really read. Otherwise the event gets no value and
        // counts as not accepted, whatever read.word holds.
        events->protection(protection_outcome(read.outcome), word_known ? std::optional(read.word) : std::nullopt,
                           word_known && protection_accepted(read.word, rq.protection_key), read.reads);
    };
    hooks.difference = [&](int section, const Mismatch& m) {
        if (events) events->difference(section == 0 ? RunStep::FR : RunStep::PR, m.address, m.wrote, m.read);
    };
    bool stop_said = false;
    hooks.pause = [&](std::chrono::milliseconds d) {
        // The stop request is looked at after each pause, and stop_said keeps the message to one.
        // This hook only announces the stop; the run itself gets the request through hooks.stop.
        plain_pause(d);
        if (stop_said || !stop || !stop->requested()) return;
        stop_said = true;
        err << "Stop requested: ending after the current block\n";
        err.flush();
        if (trace) trace->note("stop requested");
    };

    std::unique_ptr<TUSB_CAN> worker;
    const AutoResult r = Download_Auto(rq, hooks, worker);
    if (r.went_to_application) lines << "Device told to start its application\n";
    // Copied before the worker is released below. Without a worker the text stays empty, and the
    // end event falls back to the pace that was asked for.
    const std::string pace = worker ? worker->result().pace : std::string();
    if (!pace.empty()) lines << "Pace: " << pace << '\n';
    lines.flush();
    worker.reset();
    std::string meaning;
    for (const auto& e : exit_code_table())
        if (e.code == static_cast<int>(r.exit)) meaning = e.meaning;
    if (r.exit != ToolExit::Ok) err << "Update failed: " << meaning << '\n';
    if (events) {
        // Covers a device that was found when the run ended before the protection hook was called:
        // its found event is still sent, without a MAC address.
        if (r.search_index > 0 && !found_told) events->found(r.search_index, std::nullopt);
        steps->finish(r.stopped, r.port_failed ? "the line failed: " + r.error : meaning, why_skipped(r));
        events->end(static_cast<int>(r.exit), pace.empty() ? pace_asked(cl) : pace, r.went_to_application,
                    device_after(r));
    }
    return static_cast<int>(r.exit);
}
