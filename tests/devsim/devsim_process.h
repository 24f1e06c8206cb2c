/*
 * Lets a test start devsim with its stdin and stdout on pipes, read its output line by line,
 * signal it and collect its exit status, while a second class exchanges bytes over a terminal
 * device given by path. Both keep their descriptors non-blocking where they read, and use poll to
 * sleep until data arrives or time runs out. Each object owns its descriptors and closes them when
 * destroyed. A failed start or open throws nothing and shows only in the members left at -1.
 */
#pragma once
// The devsim executable as a child process, and its pseudo-terminal as the
// tool would open it. Every wait has a deadline so a dead simulator fails
// the test instead of hanging it.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; it hands the test's own environment to the child.
extern char** environ;

namespace devsim_test {

using Ms = std::chrono::milliseconds;
constexpr Ms kDeadline{15000};

inline std::string devsim_exe()
{
    return std::string(ORCH_BIN_DIR) + "/devsim";
}

class DevsimProcess {
public:
    // If a pipe cannot be made, the constructor returns with pid_ still -1, and the destructor
    // then has no child to end.
    explicit DevsimProcess(const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the parent's ends. With its own copy of in[1] open it would
        // never see end of input after close_stdin().
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> all{devsim_exe()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of `all`, so that vector must stay unchanged until
        // posix_spawn has returned.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The parent has closed its copies of the child's ends by now; holding out[1] open would
        // keep line() from ever reading an end of output.
        stdin_ = in[1];
        stdout_ = out[0];
        ::fcntl(stdout_, F_SETFL, O_NONBLOCK);
    }

    ~DevsimProcess()
    {
        // Once status_ is set the child has been reaped and its id may belong to another process,
        // so it must not be signalled. Otherwise the child is killed and then waited for, so no
        // zombie stays behind.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        close_stdin();
        if (stdout_ >= 0) ::close(stdout_);
    }

    // The next line on stdout, or nothing by the deadline / at its end.
    std::optional<std::string> line(Ms deadline = kDeadline)
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            // One read can bring several lines, so the buffer is searched before polling. From
            // "a\nb\n" this call returns "a" and leaves "b\n" for the next.
            const auto nl = buffered_.find('\n');
            if (nl != std::string::npos) {
                std::string l = buffered_.substr(0, nl);
                buffered_.erase(0, nl + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{stdout_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
            char buf[512];
            // After a poll that timed out this returns -1 at once, as the descriptor is
            // non-blocking, and the loop goes back to the deadline check.
            const ssize_t n = ::read(stdout_, buf, sizeof buf);
            // End of output: an unfinished last line stays in buffered_ and is not returned.
            if (n == 0) return std::nullopt;
            if (n > 0) buffered_.append(buf, static_cast<std::size_t>(n));
        }
    }

    void signal(int signo) { ::kill(pid_, signo); }
    void close_stdin()
    {
        if (stdin_ >= 0) ::close(stdin_);
        // Makes a second call harmless, since the destructor calls this again after a test has
        // done so.
        stdin_ = -1;
    }

    // Exit status, or nothing when it did not end by the deadline.
    std::optional<int> wait_exit(Ms deadline = kDeadline)
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        // A child can be reaped only once, so the status is kept and later calls return it without
        // waiting.
        while (!status_) {
            int st = 0;
            const pid_t r = ::waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                // A death by signal is reported as a shell does: SIGKILL, number 9, gives 137.
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                break;
            }
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            std::this_thread::sleep_for(Ms(10));
        }
        return status_;
    }

    // A zero deadline still asks waitpid at least once. The second test is for a missing status,
    // so an exit status of 0 counts as ended.
    bool running() { return !status_ && !wait_exit(Ms(0)); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};

// The pty slave opened as a port: raw, non-blocking.
class PtyPort {
public:
    explicit PtyPort(const std::filesystem::path& path)
    {
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        // Raw mode turns off echo, line editing and newline translation, so bytes pass unchanged
        // in both directions.
        if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~PtyPort()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    bool write(const std::string& bytes)
    {
        std::size_t done = 0;
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (done < bytes.size() && std::chrono::steady_clock::now() < end) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN) {
                return false;
            } else {
                // The terminal's buffer is full: wait up to 100 ms for room, then try again with
                // the bytes still unsent.
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
        return done == bytes.size();
    }

    // Reads until `count` reports arrived (or the deadline), then for a
    // short quiet spell so surplus output would be seen too.
    std::string read_reports(std::size_t count, Ms quiet = Ms(150))
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        auto reports = [&] {
            std::size_t n = 0;
            // A report counts only once a newline follows its "PR=", so "PR=1\nPR=2" counts as one
            // and reading goes on.
            for (auto at = got.find("PR="); at != std::string::npos; at = got.find("PR=", at + 3))
                if (got.find('\n', at) != std::string::npos) ++n;
            return n;
        };
        while (reports() < count && std::chrono::steady_clock::now() < end) read_some(got, Ms(100));
        // Each arrival starts the quiet spell anew; the loop ends at the first gap as long as
        // `quiet`.
        while (read_some(got, quiet)) {
        }
        return got;
    }

    // True when bytes came within wait; false on silence or a closed line.
    bool read_some(std::string& into, Ms wait)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            // Poll announced something but no bytes came, which is taken as a closed line. Plain
            // silence returns earlier and leaves the flag alone; once set, it stays set.
            hung_up_ = true;
            return false;
        }
        into.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    bool hung_up() const { return hung_up_; }

private:
    int fd_ = -1;
    bool hung_up_ = false;
};

} // namespace devsim_test
