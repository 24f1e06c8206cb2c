#include "support/devsim_process.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

int left_ms(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
} // namespace

DevsimProcess::~DevsimProcess()
{
    stop();
}

void DevsimProcess::start(const Options& options)
{
    if (running()) throw std::runtime_error("devsim already running");
    int out[2];
    int in[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args = {options.exe.string(), "--link", options.link.string()};
    if (!options.dump_dir.empty()) {
        args.push_back("--dump-dir");
        args.push_back(options.dump_dir.string());
    }
    args.insert(args.end(), options.extra.begin(), options.extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        throw std::runtime_error("cannot start " + options.exe.string() + ": " + std::strerror(rc));
    }
    pid_ = pid;
    out_fd_ = out[0];
    in_fd_ = in[1];
    link_ = options.link;

    const auto end = Clock::now() + options.ready_limit;
    for (;;) {
        const std::string line = read_line(std::chrono::milliseconds(left_ms(end)));
        if (line.rfind("devsim ready", 0) == 0) return;
        if (Clock::now() >= end || out_fd_ < 0) {
            stop();
            throw std::runtime_error("devsim did not report ready" + (line.empty() ? "" : ": " + line));
        }
    }
}

std::string DevsimProcess::read_line(std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        const auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        if (out_fd_ < 0) return {};
        pollfd p{out_fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, left_ms(end));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return {};
        char buf[512];
        const ssize_t n = ::read(out_fd_, buf, sizeof buf);
        if (n <= 0) {
            ::close(out_fd_);
            out_fd_ = -1;
            std::string rest;
            rest.swap(pending_);
            return rest;
        }
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

bool DevsimProcess::dump(std::chrono::milliseconds limit)
{
    if (!running()) return false;
    ::kill(pid_, SIGUSR1);
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        const std::string line = read_line(std::chrono::milliseconds(left_ms(end)));
        if (line == "devsim dumped") return true;
        if (line.rfind("devsim dump failed", 0) == 0 || out_fd_ < 0) return false;
    }
    return false;
}

int DevsimProcess::stop(std::chrono::milliseconds limit)
{
    int result = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        const auto end = Clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == pid_) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (in_fd_ >= 0) ::close(in_fd_);
    if (out_fd_ >= 0) ::close(out_fd_);
    in_fd_ = out_fd_ = -1;
    return result;
}

std::map<std::string, long> DevsimProcess::read_counters(const std::filesystem::path& dump_dir)
{
    std::map<std::string, long> counters;
    std::ifstream in(dump_dir / "counters.txt");
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        try {
            counters[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
        } catch (const std::exception&) {
        }
    }
    return counters;
}
