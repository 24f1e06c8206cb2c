/*
 * Starts a child process with its output on two pipes, reads these without blocking and reaps the
 * child. The caller polls the descriptors, calls read_available to collect lines, and then done,
 * which turns true after both pipes have closed and the child was waited for. The exit status is
 * kept in status_, which also tells the other methods that the pid is no longer the child's.
 */
#include "cantool/batch/job_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// The path is made absolute because the child changes its folder before exec, where a relative one
// would no longer fit.
std::string own_program_path(const std::string& argv0)
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0).string() : self.string();
}

std::unique_ptr<JobProcess> JobProcess::start(const std::string& program, const std::vector<std::string>& args,
                                              const std::filesystem::path& folder, std::string& why)
{
    int out[2], err[2];
    // Close-on-exec keeps these descriptors out of jobs started later; the copies dup2 makes in
    // the child do not carry the flag and survive.
    if (pipe2(out, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return nullptr;
    }
    // Built before the fork, since allocating memory is not async-signal-safe in the child.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string where = folder.string();

    const pid_t pid = fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (!where.empty() && chdir(where.c_str()) != 0) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // As long as the parent held the write ends open, its reads would never see the end of the
    // pipes.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        why = std::strerror(errno);
        close(out[0]);
        close(err[0]);
        return nullptr;
    }
    std::unique_ptr<JobProcess> p(new JobProcess);
    p->pid_ = pid;
    p->out_ = out[0];
    p->err_ = err[0];
    fcntl(p->out_, F_SETFL, fcntl(p->out_, F_GETFL) | O_NONBLOCK);
    fcntl(p->err_, F_SETFL, fcntl(p->err_, F_GETFL) | O_NONBLOCK);
    return p;
}

JobProcess::~JobProcess()
{
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGTERM);
        int st = 0;
        while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
    }
}

// Reads until the pipe is empty or at its end, where fd becomes -1. With lines given, "ab\ncd"
// yields "ab" and keeps "cd" for the next call.
void JobProcess::read_pipe(int& fd, std::string& into, std::vector<std::string>* lines)
{
    if (fd < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            close(fd);
            fd = -1;
        }
        break;
    }
    if (lines) {
        std::size_t start = 0;
        for (std::size_t nl; (nl = into.find('\n', start)) != std::string::npos; start = nl + 1)
            lines->push_back(into.substr(start, nl - start));
        into.erase(0, start);
        // The last line of a child that ended without a line break.
        if (fd < 0 && !into.empty()) {
            lines->push_back(into);
            into.clear();
        }
    } else if (into.size() > 4096) {
        into.erase(0, into.size() - 4096);
    }
}

void JobProcess::read_available(std::vector<std::string>& lines)
{
    read_pipe(out_, out_text_, &lines);
    read_pipe(err_, err_text_, nullptr);
}

// The order matters: waitpid is called without WNOHANG and would hold up the other ports if it
// were reached while the child still writes. A child killed by signal 9 gives 128 + 9 = 137.
bool JobProcess::done()
{
    if (out_ >= 0 || err_ >= 0) return false;
    if (status_) return true;
    int st = 0;
    const pid_t r = waitpid(pid_, &st, 0);
    if (r != pid_) return false;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    return true;
}

std::string JobProcess::last_error_line() const
{
    std::string text = err_text_;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto nl = text.rfind('\n');
    return nl == std::string::npos ? text : text.substr(nl + 1);
}

void JobProcess::signal(int signo)
{
    // Once the child is reaped its pid may belong to another process, so nothing is sent then.
    if (pid_ > 0 && !status_) kill(pid_, signo);
}
