/*
 * Runs the jobs of a manifest as child processes and gathers their results. Jobs are grouped by
 * port key; one thread polls the pipes of the running children, feeds their output lines to the
 * job's record and starts the next job of a port once the previous one has been reaped. Records,
 * ports and the progress view are tied together by job index and port index, so these must stay in
 * step. When no child is left, the records become the summary, the results files and the exit
 * status.
 */
#include "cantool/batch/batch_run.h"

#include "cantool/batch/job_process.h"
#include "cantool/batch/job_record.h"
#include "cantool/batch/manifest.h"
#include "cantool/batch/progress_view.h"
#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/command/exit_codes.h"
#include "cantool/boot/worker/stop_request.h"
#include "common/atomic_file.h"
#include "common/sha256.h"

#include <algorithm>
#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <poll.h>

namespace fs = std::filesystem;

// Drops both spellings of the two options: with a separate value the index skips one more
// argument, with "=" the single argument goes. {"--batch", "m.json", "x", "--results=r.json"}
// leaves {"x"}. A last "--batch" with no value just ends the loop.
std::vector<std::string> batch_common_options(const std::vector<std::string>& args)
{
    std::vector<std::string> common;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--batch" || a == "--results") ++i;
        else if (!a.starts_with("--batch=") && !a.starts_with("--results=")) common.push_back(a);
    }
    return common;
}

// The extension must be exactly ".json": run.json gives run.csv, but out.csv gives out.csv.csv, so
// the twin never has the name of the results file itself.
std::string csv_beside(const std::string& results)
{
    fs::path p(results);
    if (p.extension() == ".json") return p.replace_extension(".csv").string();
    return results + ".csv";
}

namespace {

// A port is idle while running is null, and job has a meaning only while running is set.
struct Port {
    std::string name;                 // as the first job names it
    std::deque<std::size_t> queue;    // jobs not started, in manifest order
    std::vector<std::size_t> jobs;    // all, in manifest order
    std::unique_ptr<JobProcess> running;
    std::size_t job = 0;              // the running one
};

class Batch {
public:
    // Records and port_of_ are filled in manifest order and later looked up by job.index, so the
    // index must equal the job's position in m_.jobs.
    Batch(const BatchOptions& o, Manifest m, std::ostream& out, std::ostream& err, StopRequest* stop)
        : o_(o), m_(std::move(m)), out_(out), err_(err), stop_(stop)
    {
        std::map<std::string, std::size_t> by_key;
        for (const auto& job : m_.jobs) {
            JobRecord r(job);
            // Hashing here gives a job that never starts its checksums too; an image that cannot
            // be read keeps an empty one. A job's own start event replaces the list later.
            for (auto& image : r.images)
                if (const auto bytes = read_image_file(image.path)) image.sha256 = sha256_hex(*bytes);
            records_.push_back(std::move(r));
            // emplace leaves a known key alone, so the stored number is the port's place in
            // ports_. Keys A, B, A give port_of_ = {0, 1, 0}, and port 0 queues jobs 0 and 2.
            auto [it, added] = by_key.emplace(job.port_key, ports_.size());
            if (added) ports_.push_back(Port{job.port, {}, {}, nullptr, 0});
            ports_[it->second].queue.push_back(job.index);
            ports_[it->second].jobs.push_back(job.index);
            port_of_.push_back(it->second);
        }
        std::vector<std::string> names;
        for (const auto& p : ports_) names.push_back(p.name);
        view_ = std::make_unique<ProgressView>(out_, o_.terminal, names);
    }

    int run();

private:
    bool stopping() const { return stop_ && stop_->requested(); }
    void start_next(std::size_t port);
    void take_lines(std::size_t port);
    void ended(std::size_t port);
    void show(std::size_t job, bool progress_only);

    // Held by reference: the options must outlive the Batch, as they do in run_batch.
    const BatchOptions& o_;
    Manifest m_;
    std::ostream& out_;
    std::ostream& err_;
    StopRequest* stop_;
    std::vector<JobRecord> records_;
    std::vector<Port> ports_;
    std::vector<std::size_t> port_of_;
    std::unique_ptr<ProgressView> view_;
    // Set once the stop was handed on, so that the loop in run sends SIGINT and prints its message
    // a single time.
    bool stop_passed_ = false;
};

void Batch::show(std::size_t job, bool progress_only)
{
    view_->set(port_of_[job], progress_text(records_[job]), progress_only);
}

// Goes on through the queue until a job runs or none is left, so a job that cannot be started does
// not hold up those behind it.
void Batch::start_next(std::size_t port)
{
    Port& p = ports_[port];
    while (!p.running && !p.queue.empty()) {
        const std::size_t job = p.queue.front();
        p.queue.pop_front();
        std::string why;
        p.running = JobProcess::start(o_.program, job_arguments(m_.jobs[job], o_.common),
                                      fs::absolute(m_.file).parent_path(), why);
        if (!p.running) {
            // 127 is also the status JobProcess's child ends with when its exec fails, so both
            // kinds of failed start look alike in the results.
            records_[job].ended_without_end(127, "the job could not be started: " + why);
            view_->say("job " + std::to_string(job + 1) + " on " + p.name + ": " + records_[job].note);
            continue;
        }
        p.job = job;
        show(job, false);
    }
}

void Batch::take_lines(std::size_t port)
{
    Port& p = ports_[port];
    std::vector<std::string> lines;
    p.running->read_available(lines);
    for (const auto& line : lines) {
        JobRecord& r = records_[p.job];
        const bool progress = line.find("\"event\":\"progress\"") != std::string::npos;
        if (r.take(line)) show(p.job, progress);
    }
}

// Must run after done() has answered true, since the exit status is known only then. Whichever
// branch is taken, r.exit holds a value afterwards, which the lines below rely on.
void Batch::ended(std::size_t port)
{
    Port& p = ports_[port];
    JobRecord& r = records_[p.job];
    const int status = p.running->exit_status();
    if (!r.exit) {
        // Fetched before running is reset, because the error text goes with the process object.
        const std::string last = p.running->last_error_line();
        r.ended_without_end(status, "the job ended without its last event (exit status " + std::to_string(status) + ")" +
                                        (last.empty() ? "" : ": " + last));
    } else if (*r.exit != status) {
        // The process's own status is the truth; the event line said otherwise.
        r.note = "the job's process ended with " + std::to_string(status) + " after its end event said " + std::to_string(*r.exit);
        r.exit = status;
    }
    // Frees the port: start_next does nothing while running is set.
    p.running.reset();
    show(p.job, false);
    std::string line = "job " + std::to_string(p.job + 1) + " on " + p.name + ": ";
    const bool stopped = std::find(r.results.begin(), r.results.end(), "stopped") != r.results.end();
    if (r.succeeded()) line += "OK";
    else if (stopped) line += "stopped, exit " + std::to_string(*r.exit);
    else line += "failed, exit " + std::to_string(*r.exit) + (r.note.empty() ? "" : ": " + r.note);
    if (!r.device.empty() && !r.succeeded()) line += "; the device: " + r.device;
    view_->say(line);
}

int Batch::run()
{
    for (std::size_t k = 0; k < ports_.size(); ++k) start_next(k);
    view_->draw(true);
    for (;;) {
        // A stop is noticed here, once per round, and not in the signal handler, which just sets
        // the request.
        if (stopping() && !stop_passed_) {
            stop_passed_ = true;
            view_->say("Stop requested: every job ends after its current block; no further job starts");
            for (auto& p : ports_)
                if (p.running) p.running->signal(SIGINT);
        }
        std::vector<pollfd> fds;
        std::vector<std::size_t> owner;
        bool any = false;
        for (std::size_t k = 0; k < ports_.size(); ++k) {
            Port& p = ports_[k];
            if (!p.running) continue;
            any = true;
            // A pipe that reached its end has the descriptor -1 and is left out, otherwise poll
            // would report on a closed one.
            for (int fd : {p.running->out_fd(), p.running->err_fd()})
                if (fd >= 0) {
                    fds.push_back({fd, POLLIN, 0});
                    owner.push_back(k);
                }
        }
        if (!any) break;
        // The 100 ms limit lets the loop see a stop request and redraw even when the jobs are
        // silent.
        if (!fds.empty()) poll(fds.data(), fds.size(), 100);
        for (std::size_t k = 0; k < ports_.size(); ++k) {
            Port& p = ports_[k];
            if (!p.running) continue;
            // Reading comes before done(), because it is the reading that finds the end of the
            // pipes and closes them, and done() stays false until then.
            take_lines(k);
            if (!p.running->done()) continue;
            ended(k);
            if (!stopping()) start_next(k);
        }
        view_->draw();
    }
    // Jobs still queued here were held back by a stop; without one, start_next empties the queues.
    for (auto& p : ports_)
        for (std::size_t job : p.queue) {
            records_[job].note = "not started: the batch was stopped";
            records_[job].device = "not touched";
        }
    view_->close();

    out_ << "\n" << summary_table(records_);
    // Jobs that were never started count as failed too, as their records did not succeed.
    int failed = 0;
    for (const auto& r : records_) failed += r.succeeded() ? 0 : 1;
    out_ << (failed == 0 ? "All " + std::to_string(records_.size()) + " jobs ended OK\n"
                         : std::to_string(failed) + " of " + std::to_string(records_.size()) + " jobs did not end OK\n");
    out_.flush();
    bool written = true;
    if (!o_.results.empty()) {
        // Both files are attempted even if the first cannot be written, and either failure turns
        // an otherwise good batch into Batch_Failed.
        for (const auto& [file, text] : {std::pair{o_.results, results_json(records_)},
                                         std::pair{csv_beside(o_.results), results_csv(records_)}}) {
            if (const WriteResult w = write_file_atomic(file, text); !w) {
                err_ << "The results could not be written: " << file << ": " << w.error << '\n';
                written = false;
            }
        }
    }
    return failed == 0 && written ? static_cast<int>(ToolExit::Ok) : static_cast<int>(ToolExit::Batch_Failed);
}

} // namespace

int run_batch(const BatchOptions& o, std::ostream& out, std::ostream& err, StopRequest* stop)
{
    ManifestRead read = read_manifest(o.manifest);
    // Checked before any job starts, so that a long batch does not end with no folder to put its
    // results in. The error joins those of the manifest, and the user sees them together.
    if (!o.results.empty()) {
        std::error_code ec;
        const fs::path folder = fs::absolute(o.results).parent_path();
        if (!fs::is_directory(folder, ec))
            read.errors.push_back("--results " + o.results + ": the folder " + folder.string() + " does not exist");
    }
    if (!read.ok()) {
        for (const auto& e : read.errors) err << e << '\n';
        err << "Nothing was started.\n";
        return static_cast<int>(ToolExit::Usage);
    }
    Batch batch(o, std::move(read.manifest), out, err, stop);
    return batch.run();
}
