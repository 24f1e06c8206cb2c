#pragma once
#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include "cantool/batch/job_record.h"

// What a batch shows while it runs: one line per port (port, job, step, %).
// On a terminal the lines are rewritten in place; otherwise a line is
// printed when its text changes (a moving percentage at most once a second).
class ProgressView {
public:
    ProgressView(std::ostream& out, bool terminal, std::vector<std::string> ports);

    // The port's line says `text` now.
    void set(std::size_t port, const std::string& text, bool progress_only);
    // Prints a line of its own above the port lines (a job that ended, a stop).
    void say(const std::string& text);
    // Draws what changed (on a terminal at most ten times a second unless `now`).
    void draw(bool now = false);
    // Leaves the port lines as they stand; what comes next goes below them.
    void close();

private:
    void redraw();

    std::ostream& out_;
    bool terminal_;
    std::vector<std::string> ports_, text_;
    std::vector<std::chrono::steady_clock::time_point> printed_;
    bool drawn_ = false, dirty_ = false;
    std::chrono::steady_clock::time_point last_draw_{};
};

// The text of a port's line for a record.
std::string progress_text(const JobRecord& record);

// The table at the end: one row a job.
std::string summary_table(const std::vector<JobRecord>& records);
