#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// devsim (the simulated converter and device) as a child process on a pty,
// for end-to-end tests. start() spawns it and waits, bounded, for its
// "devsim ready <PATH>" line; the destructor ends it with SIGTERM and reaps
// it, so its dumps are written.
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
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // counters.txt of the dump folder as key → value.
    static std::map<std::string, long> read_counters(const std::filesystem::path& dump_dir);

private:
    std::string read_line(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    int out_fd_ = -1; // devsim's stdout
    int in_fd_ = -1;  // devsim's stdin: open while it runs
    std::string pending_;
    std::filesystem::path link_;
};

#ifdef ORCH_BIN_DIR
#include <cstdlib>
// The devsim of this build; ORCH_DEVSIM in the environment points elsewhere.
inline std::filesystem::path devsim_exe()
{
    if (const char* other = std::getenv("ORCH_DEVSIM")) return other;
    return std::filesystem::path(ORCH_BIN_DIR) / "devsim";
}
#endif
