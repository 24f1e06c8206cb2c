#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/child_process.h"

// devsim (the simulated converter and device) as a child process on a pty,
// for end-to-end tests. start() spawns it and waits, bounded, for its
// "devsim ready <PATH>" line; stop() (and the destructor) end it with
// SIGTERM and reap it, so its dumps are written.
class DevsimProcess {
public:
    struct Options {
        std::filesystem::path exe;        // the devsim program (see devsim_exe())
        std::filesystem::path link;       // where the pty symlink goes
        std::filesystem::path dump_dir;   // empty: no dumps
        std::vector<std::string> extra;   // e.g. {"--baud-index", "7"}, fault options
        std::chrono::milliseconds ready_limit{std::chrono::seconds(20)};
    };

    DevsimProcess() = default;
#ifdef ORCH_BIN_DIR
    // Started at once in `folder`: the link is folder/link, the dumps go
    // to folder/dump.
    DevsimProcess(const std::filesystem::path& folder, std::vector<std::string> extra);
#endif
    ~DevsimProcess();
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    // Throws std::runtime_error (with devsim's own words where it gave any)
    // when it cannot start or does not report ready in time.
    void start(const Options& options);
    // SIGTERM, then waits for the exit (bounded; SIGKILL past the limit).
    // Returns the exit status, or -1 when it had to be killed.
    int stop(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // SIGUSR1 and waits (bounded) for "devsim dumped"; false otherwise.
    bool dump(std::chrono::milliseconds limit = std::chrono::seconds(20));

    const std::filesystem::path& link() const { return link_; }
    pid_t pid() const { return child_ ? child_->pid() : -1; }
    bool running() const { return child_ && child_->running(); }

    // A file of the dump folder as bytes (empty when missing).
    std::string dumped(const std::string& name) const;
    // counters.txt of the dump folder as key → value.
    std::map<std::string, long> counters() const { return read_counters(dump_dir_); }
    static std::map<std::string, long> read_counters(const std::filesystem::path& dump_dir);

private:
    std::unique_ptr<ChildProcess> child_;
    std::filesystem::path link_, dump_dir_;
};

#ifdef ORCH_BIN_DIR
#include <cstdlib>
// The devsim of this build; ORCH_DEVSIM in the environment points elsewhere.
inline std::filesystem::path devsim_exe()
{
    if (const char* other = std::getenv("ORCH_DEVSIM")) return other;
    return std::filesystem::path(ORCH_BIN_DIR) / "devsim";
}

inline DevsimProcess::DevsimProcess(const std::filesystem::path& folder, std::vector<std::string> extra)
{
    std::filesystem::create_directories(folder / "dump");
    start(Options{devsim_exe(), folder / "link", folder / "dump", std::move(extra)});
}
#endif
