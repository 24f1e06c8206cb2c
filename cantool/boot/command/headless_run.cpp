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

#include <array>
#include <chrono>
#include <ostream>

namespace {

using Clock = std::chrono::steady_clock;

class LinePrinter {
public:
    explicit LinePrinter(std::ostream& out) : out_(out) {}

    void show(int init, int firm, int proj)
    {
        const std::array<int, 3> codes = {init, firm, proj};
        static constexpr std::array<StatusLine, 3> lines = {StatusLine::Init, StatusLine::Firm, StatusLine::Proj};
        for (std::size_t i = 0; i < 3; ++i) {
            if (shown_ && codes[i] == last_[i]) continue;
            out_ << status_caption(lines[i]) << ' ' << status_text(lines[i], codes[i]).text << '\n';
        }
        out_.flush();
        last_ = codes;
        shown_ = true;
        last_percent_ = -1;
    }

    // At most four lines a second, and each value once.
    void progress(int percent)
    {
        const auto now = Clock::now();
        if (percent == last_percent_) return;
        if (percent != 100 && last_percent_ >= 0 && now - last_print_ < std::chrono::milliseconds(250)) return;
        const bool firmware = last_[1] == status::Writing || last_[1] == status::Reading;
        out_ << (firmware ? status_caption(StatusLine::Firm) : status_caption(StatusLine::Proj)) << ' ' << percent
             << " %\n";
        out_.flush();
        last_percent_ = percent;
        last_print_ = now;
    }

private:
    std::ostream& out_;
    std::array<int, 3> last_{};
    bool shown_ = false;
    int last_percent_ = -1;
    Clock::time_point last_print_{};
};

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
    if (cl.reads_config()) return run_read_config(cl, timing, trace.get(), out, err, stop);
    // Every file to write is read before the port opens: a missing one ends the run with nothing sent.
    if (const auto problem = check_input_files(cl)) {
        out << status_caption(problem->firmware ? StatusLine::Firm : StatusLine::Proj) << ' '
            << status_text(problem->firmware ? StatusLine::Firm : StatusLine::Proj, status::File_Not_Found).text << '\n';
        err << problem->text() << '\n';
        return static_cast<int>(ToolExit::File_Not_Found);
    }
    const AutoRequest rq = auto_request_from(cl, timing);

    LinePrinter printer(out);
    AutoHooks hooks;
    hooks.show = [&](int i, int f, int p) { printer.show(i, f, p); };
    hooks.progress = [&](const TUSB_CAN& w) { printer.progress(w.progress_percent()); };
    hooks.port_error = [&](const std::string& text) { err << "Port error: " << text << '\n'; };
    hooks.notice = [&](const std::string& text) {
        err << text << '\n';
        if (trace) trace->note(text);
    };
    hooks.connected = [&](TUSB_CAN& w) { w.set_trace(trace.get()); };
    hooks.stop = stop;
    hooks.found = [&](int search_index) {
        std::string words = search_words(search_index);
        words[0] = 'D';
        out << words << '\n';
        out.flush();
    };
    bool stop_said = false;
    hooks.pause = [&](std::chrono::milliseconds d) {
        plain_pause(d);
        if (stop_said || !stop || !stop->requested()) return;
        stop_said = true;
        err << "Stop requested: ending after the current block\n";
        err.flush();
        if (trace) trace->note("stop requested");
    };

    std::unique_ptr<TUSB_CAN> worker;
    const AutoResult r = Download_Auto(rq, hooks, worker);
    if (r.went_to_application) out << "Device told to start its application\n";
    if (worker && !worker->result().pace.empty()) out << "Pace: " << worker->result().pace << '\n';
    out.flush();
    worker.reset();
    if (r.exit != ToolExit::Ok) {
        for (const auto& e : exit_code_table())
            if (e.code == static_cast<int>(r.exit)) err << "Update failed: " << e.meaning << '\n';
    }
    return static_cast<int>(r.exit);
}
