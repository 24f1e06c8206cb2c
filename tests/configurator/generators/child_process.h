/*
 * Starts a program with fork and execve, sends its two output streams to files in a scratch folder
 * and polls until it ends or the time limit passes. The files are read back only after the child
 * has been reaped, so the returned texts are complete.
 */
#pragma once
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"

// Runs a program as a child with the display variables removed from its
// environment, so a sub-command that touched the window system would fail.
// The run is bounded: a child still running after `limit_seconds` is killed
// and reported with exit_code -1.
struct ChildRun {
    int exit_code = -1;
    std::string out, err;
};

extern char** environ;

inline ChildRun run_headless(const std::string& program, const std::vector<std::string>& args,
                             const std::string& scratch_dir, int limit_seconds = 120)
{
    const std::string out_path = scratch_dir + "/child.out", err_path = scratch_dir + "/child.err";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v = *e;
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("QT_QPA_PLATFORM="))
            continue;
        env.emplace_back(v);
    }
    // The argument and environment arrays only borrow their strings and are built before the fork,
    // which leaves the child just system calls to make.
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers are taken once env has stopped growing, since a reallocation would leave them
    // dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    ChildRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit code 126 means an output file could not be opened, 127 that the program could not
        // be started.
        if (out < 0 || err < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.out = slurp(out_path);
            run.err = slurp(err_path);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal reports 128 plus its number, for example 134 for SIGABRT (6).
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(out_path);
    run.err = slurp(err_path);
    return run;
}
