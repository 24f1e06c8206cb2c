/*
 * Derives step events from status codes that are shown again and again. show() passes each line's
 * code to line(), which compares it with the running step and calls begin() or result(); these let
 * each requested step begin and end at most once, so repeated codes do no harm. finish() must come
 * last, to settle the steps still without a result. The mutex covers only the running step and the
 * retry counts, which the worker's thread also uses.
 */
#include "cantool/events/step_events.h"

#include "cantool/boot/command/status_lines.h"

#include <algorithm>

namespace {
std::size_t at(RunStep s)
{
    // The enum value is the index into arrays of four, so a fifth step needs larger arrays.
    return static_cast<std::size_t>(s);
}
} // namespace

StepEvents::StepEvents(RunEvents& events, std::vector<RunStep> requested)
    : events_(events), requested_(std::move(requested))
{
}

bool StepEvents::requested(RunStep step) const
{
    return std::find(requested_.begin(), requested_.end(), step) != requested_.end();
}

std::optional<RunStep> StepEvents::current() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

int StepEvents::retries_total() const
{
    std::lock_guard lock(mutex_);
    return retries_total_;
}

void StepEvents::add_retries(int count, const std::string& request)
{
    if (count <= 0) return;
    std::optional<RunStep> step;
    {
        std::lock_guard lock(mutex_);
        step = current_;
        // Between steps the retries count only towards the total.
        if (step) retries_[at(*step)] += count;
        retries_total_ += count;
    }
    // Written after the lock is released, so a slow writer does not hold up current().
    events_.retries(step, count, request);
}

void StepEvents::begin(RunStep step)
{
    if (!requested(step) || begun_[at(step)]) return;
    begun_[at(step)] = true;
    {
        std::lock_guard lock(mutex_);
        current_ = step;
    }
    events_.step_start(step);
}

void StepEvents::result(RunStep step, const char* result, const std::string& why)
{
    // A step may get a result without having begun, as when its file is missing.
    if (!requested(step) || ended_[at(step)]) return;
    ended_[at(step)] = true;
    int retries = 0;
    {
        std::lock_guard lock(mutex_);
        if (current_ == step) current_.reset();
        retries = retries_[at(step)];
    }
    events_.step_result(step, result, retries, why);
}

void StepEvents::line(const Line& l, int code, bool stopping)
{
    const std::optional<RunStep> cur = current();
    // False when no step runs, which makes *cur valid wherever this is true. It also keeps one
    // line's code from ending a step of the other line.
    const bool on_line = cur == l.write || cur == l.read;
    switch (code) {
    case status::Writing: begin(l.write); break;
    case status::Reading:
        // Reading implies that the write went through: with FW running, this ends FW as "ok" and
        // then begins FR.
        if (cur == l.write) result(l.write, "ok");
        begin(l.read);
        break;
    case status::Ok:
        if (on_line) result(*cur, "ok");
        break;
    case status::Error:
        // Without a running step on this line, the error came before the write began. If the write
        // already has its result, the call changes nothing.
        if (on_line) result(*cur, stopping ? "stopped" : "failed");
        else result(l.write, "failed", "the image was refused before anything was sent");
        break;
    case status::Error_After_Read:
        if (on_line) result(*cur, "differs", "the read-back differs from the file");
        break;
    case status::File_Not_Found: result(l.write, "failed", "file not found"); break;
    default: break;
    }
}

void StepEvents::show(int firm, int proj, bool stopping)
{
    line({RunStep::FW, RunStep::FR}, firm, stopping);
    line({RunStep::PW, RunStep::PR}, proj, stopping);
}

void StepEvents::finish(bool stopped, const std::string& failed_why, const std::string& skipped_why)
{
    // Goes in the order requested; steps with a result keep it.
    for (RunStep s : requested_) {
        if (ended_[at(s)]) continue;
        if (begun_[at(s)]) result(s, stopped ? "stopped" : "failed", failed_why);
        else result(s, "skipped", stopped ? "the run was stopped" : skipped_why);
    }
}
