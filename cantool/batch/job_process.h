#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// One job of a batch as a child process of the tool itself (POSIX: this is
// the batch's process layer). Its standard input is /dev/null, so nothing can
// wait for an answer from a person; standard output (the event lines) and
// standard error come through pipes that never block the batch.
class JobProcess {
public:
    // Starts `program` with `args` in `folder`; nothing (and `why`) when it cannot.
    static std::unique_ptr<JobProcess> start(const std::string& program, const std::vector<std::string>& args,
                                             const std::filesystem::path& folder, std::string& why);
    ~JobProcess(); // a child still running is sent SIGTERM and reaped
    JobProcess(const JobProcess&) = delete;
    JobProcess& operator=(const JobProcess&) = delete;

    pid_t pid() const { return pid_; }
    int out_fd() const { return out_; }
    int err_fd() const { return err_; }

    // Reads what the pipes hold now: complete output lines into `lines`,
    // standard error kept (its last 4 KiB).
    void read_available(std::vector<std::string>& lines);
    // True once both pipes are at their end and the child was reaped.
    bool done();
    // Its exit status, 128 + the signal's number when a signal ended it.
    int exit_status() const { return status_.value_or(-1); }
    // The last line it wrote to standard error.
    std::string last_error_line() const;
    void signal(int signo);

private:
    JobProcess() = default;
    void read_pipe(int& fd, std::string& into, std::vector<std::string>* lines);

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
    std::optional<int> status_;
};

// The path of the running program (the batch starts itself for each job).
std::string own_program_path(const std::string& argv0);
