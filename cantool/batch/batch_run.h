#pragma once
#include <iosfwd>
#include <string>
#include <vector>

class StopRequest;

// --batch MANIFEST.json: every job of the manifest, one worker per port in
// parallel, the jobs of one port one after another. Each job is the tool
// itself run without a window (--no-window --jsonl -), so a batch job is the
// single-device run as it stands, and one job that crashes takes nothing else
// with it. A failed job never stops the others. A stop request (Ctrl+C)
// is passed to every running job, which ends after its current block; no
// further job starts.
struct BatchOptions {
    std::string manifest;
    std::string results;              // FILE.json (and FILE.csv beside it); empty: none
    std::vector<std::string> common;  // options given with --batch, passed to every job
    std::string program;              // the tool itself
    bool terminal = false;            // standard output is a terminal: port lines rewritten in place
};

// The batch's own command line without --batch and --results (and their
// values): the options every job gets.
std::vector<std::string> batch_common_options(const std::vector<std::string>& args);

// The results file's CSV twin: FILE.json → FILE.csv, any other name + ".csv".
std::string csv_beside(const std::string& results);

// Returns 0 when every job ended OK, ToolExit::Batch_Failed when one did not
// (or did not run), ToolExit::Usage for a bad manifest (nothing started).
int run_batch(const BatchOptions& options, std::ostream& out, std::ostream& err, StopRequest* stop);
