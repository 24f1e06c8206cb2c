#include "devsim/server.h"

#include "devsim/dump.h"
#include "devsim/pty_link.h"
#include "devsim/simulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

namespace {

// The wire model hands each answer over at its time to the microsecond; a
// converter or adapter is never late because the host is busy, so devsim
// asks the kernel to wake it on time: no timer slack (Linux lets a timeout
// run up to 50 us late by default) and a short scheduler slice (since Linux
// 6.12 a waking thread with one need not wait out another program's slice).
// Neither gives devsim a larger share of the processor; what is left of its
// lateness is counted as answers_late_us.
void wake_on_time()
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    struct {
        std::uint32_t size, policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime, deadline, period;
    } attr{};
    if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0 || attr.policy != SCHED_OTHER) return;
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtime = 100000; // ns, the shortest slice the kernel grants
    ::syscall(SYS_sched_setattr, 0, &attr, 0);
}

// The self-pipe turns signals into bytes the loop polls for.
int g_signal_pipe[2] = {-1, -1};

extern "C" void on_signal(int signo)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

bool install_signals(std::string& error)
{
    if (::pipe(g_signal_pipe) != 0) {
        error = "pipe failed";
        return false;
    }
    for (int fd : g_signal_pipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) ::sigaction(signo, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Started in the background of a terminal: reading it must fail, not stop us.
    ::signal(SIGTTIN, SIG_IGN);
    return true;
}

// Only a pipe, socket or terminal on stdin says something by closing;
// /dev/null or a file would end the run at once.
bool stdin_is_watchable()
{
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return false;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return true;
    // A terminal only when we are its foreground job; in the background
    // ("devsim ... &") its input belongs to the shell.
    return ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

SimulatorOptions with_trace(const DevsimOptions& options)
{
    SimulatorOptions sim = options.sim;
    if (options.trace) sim.trace = [](const std::string& line) { std::cerr << "devsim: " << line << '\n'; };
    return sim;
}

void say(const std::string& line)
{
    std::cout << line << std::endl; // flushed: tests wait for these lines
}

class Loop {
public:
    explicit Loop(const DevsimOptions& options) : options_(options), sim_(with_trace(options)) {}

    int run();

private:
    void read_pty(Simulator::Clock::time_point now);
    void write_pty();
    bool dump();

    static constexpr std::size_t kMaxPendingOutput = 1u << 20;

    const DevsimOptions& options_;
    Simulator sim_;
    PtyLink pty_;
    std::string out_;
    bool overflow_reported_ = false;
    std::optional<Simulator::Clock::time_point> close_wait_from_;
    Simulator::Clock::time_point last_write_{};
    bool stop_ = false;
};

int Loop::run()
{
    wake_on_time();
    std::string error;
    if (!install_signals(error) || !(error = pty_.open(options_.link)).empty()) {
        std::cerr << "devsim: " << error << '\n';
        return 1;
    }
    bool watch_stdin = options_.watch_stdin && stdin_is_watchable();
    sim_.start_traffic(Simulator::Clock::now());
    say("devsim ready " + options_.link.string());

    while (!stop_) {
        const auto now = Simulator::Clock::now();
        // To the nanosecond: the wire model's events lie microseconds apart.
        std::chrono::nanoseconds timeout = std::chrono::seconds(1);
        if (close_wait_from_ && pty_.is_open()) timeout = std::chrono::milliseconds(10);
        if (const auto due = sim_.next_due()) timeout = std::clamp<std::chrono::nanoseconds>(*due - now, {}, timeout);
        const timespec wait{static_cast<time_t>(timeout.count() / 1000000000), static_cast<long>(timeout.count() % 1000000000)};
        pollfd fds[3] = {{g_signal_pipe[0], POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        if (pty_.is_open()) fds[1] = {pty_.master(), static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
        if (watch_stdin) fds[2] = {STDIN_FILENO, POLLIN, 0};
        if (::ppoll(fds, 3, &wait, nullptr) < 0 && errno != EINTR) {
            std::cerr << "devsim: poll failed\n";
            break;
        }
        unsigned char signo = 0;
        while (::read(g_signal_pipe[0], &signo, 1) == 1) {
            if (signo == SIGUSR1)
                dump();
            else
                stop_ = true;
        }
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[256];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && errno == EIO)
                watch_stdin = false; // a terminal we lost to another job: not an end
            else if (n <= 0 && !(n < 0 && errno == EINTR))
                stop_ = true;
        }
        if (pty_.is_open()) {
            const auto t = Simulator::Clock::now();
            read_pty(t);
            out_ += sim_.take_output(t);
            if (out_.size() > kMaxPendingOutput) {
                // Nobody reads the port: keep the oldest, as a full converter would.
                out_.resize(kMaxPendingOutput);
                if (!overflow_reported_) std::cerr << "devsim: output not read, dropping\n";
                overflow_reported_ = true;
            }
            write_pty();
            if (sim_.close_due() && out_.empty()) {
                // A hang-up throws away what the port has not read yet, so
                // let the last answer be read first (within a bound). The
                // terminal passes written bytes on a moment later, hence the
                // quiet spell before an empty input queue is believed.
                if (!close_wait_from_) close_wait_from_ = t;
                const bool read_by_user = pty_.unread_by_user() == 0 && t - last_write_ > std::chrono::milliseconds(200);
                if (read_by_user || t - *close_wait_from_ > std::chrono::seconds(5)) pty_.close();
            }
        }
    }
    pty_.close();
    if (options_.dump_dir && !dump()) return 1;
    return 0;
}

void Loop::read_pty(Simulator::Clock::time_point now)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
        if (n > 0) {
            sim_.receive(std::string_view(buf, static_cast<std::size_t>(n)), now);
            continue;
        }
        // EAGAIN: all read. EIO cannot come while we hold the slave open.
        return;
    }
}

void Loop::write_pty()
{
    while (!out_.empty()) {
        const ssize_t n = ::write(pty_.master(), out_.data(), out_.size());
        if (n <= 0) return; // full: POLLOUT brings us back
        out_.erase(0, static_cast<std::size_t>(n));
        last_write_ = Simulator::Clock::now();
    }
}

bool Loop::dump()
{
    if (!options_.dump_dir) {
        say("devsim dump failed: no --dump-dir");
        return false;
    }
    const std::string error = write_dumps(*options_.dump_dir, sim_.memory(), sim_.counters());
    if (!error.empty()) {
        std::cerr << "devsim: " << error << '\n';
        say("devsim dump failed: " + error);
        return false;
    }
    say("devsim dumped");
    return true;
}

} // namespace

int run_server(const DevsimOptions& options)
{
    Loop loop(options);
    return loop.run();
}

} // namespace devsim
