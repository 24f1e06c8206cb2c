#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cantool/batch/manifest.h"

// One job's record, made from the event lines (--jsonl) of its run: what the
// results file keeps and what the progress lines show.
struct JobRecord {
    struct Image {
        std::string kind, path, sha256;
    };
    std::size_t index = 0;
    std::string port;
    std::vector<RunStep> steps;            // asked
    std::string mac;                       // "" until the device told it
    std::vector<Image> images;
    std::array<std::string, 4> results;    // by RunStep; "" for a step not asked
    int retries = 0;
    double seconds = 0;
    std::optional<int> exit;               // nothing: the job did not run (or did not end)
    std::string device;                    // what the device does now, in words
    std::string note;                      // why the job did not end well, in words (its last error)
    bool started = false;

    // While it runs: the step that runs and how far it came.
    std::string step_now;
    int percent = -1;

    explicit JobRecord(const BatchJob& job);
    JobRecord() = default;

    // Takes one event line; false when it is not an event (the line is ignored).
    bool take(const std::string& line);
    // The run ended without an "end" event (its process died): its exit status.
    void ended_without_end(int status, const std::string& why);
    bool succeeded() const { return exit && *exit == 0; }
};

// The results file's forms: {"jobs": [record, …]} and one CSV row a record.
std::string results_json(const std::vector<JobRecord>& records);
std::string results_csv(const std::vector<JobRecord>& records);
