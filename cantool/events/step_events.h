#pragma once
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cantool/events/run_events.h"

// The steps' beginnings and results, read from the codes of the FIRMWARE and
// PROJECT status lines as the automatic sequence shows them (status_lines.h),
// so the events follow exactly what a person sees. Retries reported by the
// worker (on its own thread) are counted to the step that runs.
class StepEvents {
public:
    StepEvents(RunEvents& events, std::vector<RunStep> requested);

    // The FIRMWARE and PROJECT codes as shown; `stopping`: a stop request stands.
    void show(int firm, int proj, bool stopping);
    // A request ended after sending `count` commands again.
    void add_retries(int count, const std::string& request);
    // The step that runs now, if any.
    std::optional<RunStep> current() const;
    // At the end of the run: a requested step that began and got no result
    // failed (or was stopped) with `failed_why`; one that never began was
    // skipped, with `skipped_why`.
    void finish(bool stopped, const std::string& failed_why, const std::string& skipped_why);
    int retries_total() const;

private:
    struct Line {
        RunStep write, read;
    };
    void line(const Line& l, int code, bool stopping);
    void begin(RunStep step);
    void result(RunStep step, const char* result, const std::string& why = {});
    bool requested(RunStep step) const;

    RunEvents& events_;
    std::vector<RunStep> requested_;
    mutable std::mutex mutex_;             // current_ and the retry counts (the worker's thread adds)
    std::optional<RunStep> current_;
    std::array<bool, 4> begun_{}, ended_{};
    std::array<int, 4> retries_{};
    int retries_total_ = 0;
};
