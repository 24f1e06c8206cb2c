#pragma once
// Helpers of the automatic-sequence end-to-end tests: the simulator and the
// update tool as real child processes, every wait bounded.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

inline std::string bin(const char* program)
{
    return std::string(ORCH_BIN_DIR) + "/" + program;
}

// A child with its stdin held open by us and its stdout read through a pipe.
class Child {
public:
    // merge_stderr: the child's standard error comes into output() too.
    explicit Child(const std::vector<std::string>& argv, bool merge_stderr = false)
    {
        int out[2], in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        if (merge_stderr) posix_spawn_file_actions_adddup2(&fa, out[1], 2);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int rc = posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
        ::fcntl(stdout_, F_SETFL, O_NONBLOCK);
    }
    ~Child()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdin_ >= 0) ::close(stdin_);
        if (stdout_ >= 0) ::close(stdout_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    const std::string& output() const { return out_; }

    // Reads what is there, waiting at most `limit` for something.
    void read_some(std::chrono::milliseconds limit)
    {
        pollfd p{stdout_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(stdout_, buf, sizeof buf);
            if (n <= 0) break;
            out_.append(buf, static_cast<std::size_t>(n));
        }
    }

    bool wait_for_text(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (out_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end) return false;
            read_some(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Exit status, or -1 when it did not end within `limit` (then it is killed).
    int wait_exit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            read_some(std::chrono::milliseconds(20));
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                read_some(std::chrono::milliseconds(0));
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                exited_ = true;
                return -1;
            }
        }
    }

    void terminate() { ::kill(pid_, SIGTERM); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool exited_ = false;
    std::string out_;
};

// devsim on a pty link inside `folder`, dumping into folder/dump at its end.
class Simulator {
public:
    Simulator(const std::filesystem::path& folder, const std::vector<std::string>& options)
        : link_(folder / "link"), dump_(folder / "dump")
    {
        std::filesystem::create_directories(dump_);
        std::vector<std::string> argv = {bin("devsim"), "--link", link_.string(), "--dump-dir", dump_.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        child_ = std::make_unique<Child>(argv);
        if (!child_->wait_for_text("devsim ready", std::chrono::seconds(20)))
            throw std::runtime_error("devsim did not get ready: " + child_->output());
    }

    const std::filesystem::path& link() const { return link_; }

    // Ends the simulator so that it writes its dumps; true when it ended cleanly.
    bool finish()
    {
        child_->terminate();
        return child_->wait_exit(std::chrono::seconds(20)) == 0;
    }

    std::string dump(const char* name) const
    {
        std::ifstream in(dump_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::map<std::string, long> counters() const
    {
        std::map<std::string, long> values;
        std::istringstream in(dump("counters.txt"));
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
        }
        return values;
    }

private:
    std::filesystem::path link_, dump_;
    std::unique_ptr<Child> child_;
};

// Bytes of a little-endian 32-bit value.
inline std::uint32_t le32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
}

inline std::string pattern_bytes(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    unsigned x = seed;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

inline std::uint32_t byte_sum(const std::string& s)
{
    std::uint32_t sum = 0;
    for (unsigned char c : s) sum += c;
    return sum;
}

// Files (not folders) in `folder` whose name ends in ".b79".
inline int read_back_files(const std::filesystem::path& folder)
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".b79" && e.is_regular_file()) ++n;
    return n;
}

} // namespace e2e
