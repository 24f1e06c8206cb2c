/*
 * Starts a program with posix_spawn, its standard streams on pipes, and collects what it writes
 * until it ends or is killed. No thread reads in the background: out_ and err_ grow only inside
 * read_some(), which line(), wait_for_text() and wait_exit() call in a loop against a deadline. A
 * descriptor of -1 means that stream is closed or was never piped. status_ is filled once the
 * child has been reaped, and from then on its pid is not signalled again.
 */
#include "support/child_process.h"
#include "support/deadline.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// Keeps the '=' in the name: "PATH=/bin" gives "PATH=". An entry without '=' gives an empty name,
// since npos + 1 wraps to 0.
std::string_view name_of(std::string_view entry)
{
    return entry.substr(0, entry.find('=') + 1);
}

std::vector<std::string> environment(const ChildProcess::Options& options)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (options.headless && (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
                                 v.starts_with("QT_QPA_PLATFORM=")))
            continue;
        const bool replaced = std::any_of(options.environment.begin(), options.environment.end(),
                                          [&](const std::string& set) { return name_of(set) == name_of(v); });
        if (!replaced) env.emplace_back(v);
    }
    // Added after the headless filter, so a QT_QPA_PLATFORM set here reaches even a headless
    // child.
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    return env;
}

// The pointers borrow from `strings`, which must stay alive and unchanged until the spawn has
// returned; the null ends the list.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

void close_fd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Appends what is waiting on fd; closes it at its end. True when bytes came.
bool drain(int& fd, std::string& into)
{
    bool got = false;
    char buf[4096];
    while (fd >= 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            got = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN means empty for now, so the descriptor stays open; end of file or another
            // error closes it.
            if (n == 0 || errno != EAGAIN) close_fd(fd);
            break;
        }
    }
    return got;
}
} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, Options options)
{
    if (argv.empty()) throw std::runtime_error("no program to start");
    int in[2], out[2], err[2] = {-1, -1};
    const bool own_errors = options.errors == Errors::Capture;
    // O_CLOEXEC keeps our pipe ends out of the child, where a copy of in[1] would stop it from
    // seeing its input end. The dup2 copies on 0, 1 and 2 lack the flag and survive.
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(out, O_CLOEXEC) != 0 || (own_errors && ::pipe2(err, O_CLOEXEC) != 0)) {
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (options.errors == Errors::Merge) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    if (own_errors) posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment(options);
    std::vector<char*> arg_p = pointers(args), env_p = pointers(env);
    const int rc = ::posix_spawn(&pid_, arg_p[0], &actions, nullptr, arg_p.data(), env_p.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // While we held a write end ourselves, reading would never reach end of file.
    if (own_errors) ::close(err[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
    // posix_spawn returns the error number itself. The destructor does not run when a constructor
    // throws, so the pipes are closed here.
    if (rc != 0) {
        pid_ = -1;
        close_fd(stdin_);
        close_fd(stdout_);
        close_fd(stderr_);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    ::fcntl(stdout_, F_SETFL, O_NONBLOCK);
    if (stderr_ >= 0) ::fcntl(stderr_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    close_fd(stdin_);
    close_fd(stdout_);
    close_fd(stderr_);
}

bool ChildProcess::read_some(ms limit)
{
    // poll skips negative descriptors, so a closed stream needs no special case.
    pollfd p[2] = {{stdout_, POLLIN, 0}, {stderr_, POLLIN, 0}};
    if (stdout_ < 0 && stderr_ < 0) return false;
    int r;
    do {
        r = ::poll(p, 2, static_cast<int>(limit.count()));
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    const bool out = drain(stdout_, out_);
    // Drained in its own statement: a short-circuiting || would leave this pipe unread whenever
    // stdout had data.
    const bool err = drain(stderr_, err_);
    return out || err;
}

std::optional<std::string> ChildProcess::line(ms limit)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        // line_at_ only moves forward and out_ keeps everything. With "ab\ncd", the first call
        // returns "ab" and sets line_at_ to 3; "cd" follows only once stdout has closed.
        const auto nl = out_.find('\n', line_at_);
        if (nl != std::string::npos) {
            std::string l = out_.substr(line_at_, nl - line_at_);
            line_at_ = nl + 1;
            return l;
        }
        if (stdout_ < 0) {
            if (line_at_ >= out_.size()) return std::nullopt;
            std::string rest = out_.substr(line_at_);
            line_at_ = out_.size();
            return rest;
        }
        if (Clock::now() >= end) return std::nullopt;
        read_some(left_until(end));
    }
}

// Searches from the start of the output, so text already taken by line() counts too.
bool ChildProcess::wait_for_text(const std::string& text, ms limit)
{
    const auto end = Clock::now() + limit;
    while (out_.find(text) == std::string::npos) {
        if (Clock::now() >= end || (stdout_ < 0 && stderr_ < 0)) return false;
        read_some(std::min(ms(50), left_until(end)));
    }
    return true;
}

void ChildProcess::signal(int signo)
{
    if (pid_ > 0 && !status_) ::kill(pid_, signo);
}

void ChildProcess::terminate()
{
    signal(SIGTERM);
}

void ChildProcess::close_stdin()
{
    close_fd(stdin_);
}

bool ChildProcess::reap(bool block)
{
    if (status_) return true;
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &st, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    // A child ended by SIGTERM (15) gives 143.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return true;
}

bool ChildProcess::running()
{
    return pid_ > 0 && !reap(false);
}

int ChildProcess::wait_exit(ms limit)
{
    if (pid_ <= 0) return -1;
    const auto end = Clock::now() + limit;
    while (!reap(false)) {
        if (Clock::now() >= end) {
            ::kill(pid_, SIGKILL);
            reap(true);
            // Replaces the 137 that reap() stored for SIGKILL, so later calls report the timeout
            // as well.
            status_ = -1;
            return -1;
        }
        // Reading on keeps a chatty child from blocking on a full pipe.
        if (!read_some(std::min(ms(20), left_until(end))) && stdout_ < 0 && stderr_ < 0) {
            // With both streams closed read_some() returns at once; this poll on no descriptors
            // sleeps up to 20 ms instead of spinning.
            pollfd none{};
            ::poll(&none, 0, std::min(20, static_cast<int>(left_until(end).count())));
        }
    }
    // The child's last output may still be in the pipes after it was reaped.
    while (read_some(ms(0))) {
    }
    return *status_;
}

ChildRun run_child(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                   ChildProcess::Options options)
{
    ChildProcess child(argv, options);
    child.close_stdin();
    ChildRun run;
    // Must come before the copies below, because waiting is what reads the output.
    run.exit_code = child.wait_exit(limit);
    run.out = child.output();
    run.err = child.errors();
    return run;
}
