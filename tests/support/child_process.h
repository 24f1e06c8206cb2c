#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program run by a test as a real child process: its standard input held
// open by us (closing it is a way to end some programs), its standard output
// read through a pipe. Every wait has a limit, so a child that hangs fails
// the test instead of stopping it; the destructor kills and reaps a child
// that is still running.
class ChildProcess {
public:
    using ms = std::chrono::milliseconds;

    enum class Errors {
        Inherit, // the child's standard error goes where the test's goes
        Merge,   // into output(), with the standard output
        Capture, // into errors()
    };
    struct Options {
        Errors errors = Errors::Inherit;
        // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed from the
        // environment, so a program that touched the window system would fail.
        bool headless = false;
        // "NAME=value" entries set in the child's environment (after the above).
        std::vector<std::string> environment;
    };

    // argv[0] is the program's path. Throws std::runtime_error when it
    // cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv, Options options);
    explicit ChildProcess(const std::vector<std::string>& argv) : ChildProcess(argv, Options{}) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Everything the child wrote so far (what was read of it).
    const std::string& output() const { return out_; }
    const std::string& errors() const { return err_; }

    // Reads what is there, waiting at most `limit` for something; false
    // when nothing came.
    bool read_some(ms limit);
    // The next line of output not yet taken by line() (without its
    // newline), or nothing by the limit; at the end of the output, its
    // unfinished last line if there is one.
    std::optional<std::string> line(ms limit = ms(15000));
    // Waits until `text` stands anywhere in the output.
    bool wait_for_text(const std::string& text, ms limit);

    void signal(int signo);
    void terminate();
    void close_stdin();
    bool running();

    // The exit status (128 + signal number when a signal ended it), or -1
    // when it did not end within `limit`: then it is killed.
    int wait_exit(ms limit = ms(15000));

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    std::optional<int> status_;
    std::string out_, err_;
    std::size_t line_at_ = 0;
};

// A run to its end: exit status (-1 when it was killed at the limit) and
// both output streams.
struct ChildRun {
    int exit_code = -1;
    std::string out, err;
};
ChildRun run_child(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                   ChildProcess::Options options = {ChildProcess::Errors::Capture, false, {}});

// A program run to its end with the display variables removed, so that a
// sub-command that touched the window system would fail; killed after `limit`.
inline ChildRun run_headless(const std::string& program, const std::vector<std::string>& args,
                             std::chrono::milliseconds limit = std::chrono::minutes(2))
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_child(argv, limit, {ChildProcess::Errors::Capture, true, {}});
}
