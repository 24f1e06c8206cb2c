#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "cantool/events/run_events.h"

// A batch manifest (--batch FILE): the jobs, each one device on one port.
//
//   {"jobs": [{"port": "/dev/ttyUSB0", "bitrate": 8, "steps": ["FW", "FR", "PW", "PR"],
//              "firmware": "MASTER/sim40918.sim", "configuration": "PROJECTS/Boat/bin/bank.bin",
//              "options": ["--pace", "adaptive"]}]}
//
// "bitrate" is the BAUD item of the command line (0 searches); image paths
// that are not absolute are taken from the manifest's folder; "options" are
// the tool's own options for this job. The whole manifest is checked before
// any job starts.

struct BatchJob {
    std::size_t index = 0;                 // in the manifest, from 0
    std::string port;                      // as written
    std::string port_key;                  // the same port however it is named (links followed)
    int bitrate = 0;
    std::vector<RunStep> steps;            // in the order FW FR PW PR
    std::filesystem::path firmware;        // absolute, found (any case); empty when FW is not asked
    std::filesystem::path configuration;   // likewise for PW
    std::vector<std::string> options;

    bool has(RunStep step) const;
};

struct Manifest {
    std::filesystem::path file;
    std::vector<BatchJob> jobs;
};

struct ManifestRead {
    Manifest manifest;
    // Each: "<file>: jobs[2].firmware: <what is wrong>". Empty: good.
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// Reads and checks the manifest: JSON, fields and their types, the images
// (present, readable, not empty and not too large for their area), the
// options (as the command line reads them), and one port named twice with
// steps that write the same area.
ManifestRead read_manifest(const std::filesystem::path& file);

// The tool's arguments for one job: the run without a window, its events on
// standard output, the positional items, `common` options (those given with
// --batch) and the job's own.
std::vector<std::string> job_arguments(const BatchJob& job, const std::vector<std::string>& common);
