/*
 * Follows the simulator through its printed lines. start() and dump() read the child's output line
 * by line until a known text appears or one steady-clock deadline runs out. start() also keeps the
 * dump folder, which dumped() and counters() read back later, even after stop() has let go of the
 * child.
 */
#include "support/devsim_process.h"
#include "support/deadline.h"

#include <csignal>
#include <fstream>
#include <stdexcept>

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

DevsimProcess::~DevsimProcess()
{
    stop();
}

void DevsimProcess::start(const Options& options)
{
    if (running()) throw std::runtime_error("devsim already running");
    std::vector<std::string> args = {options.exe.string(), "--link", options.link.string()};
    if (!options.dump_dir.empty()) {
        args.push_back("--dump-dir");
        args.push_back(options.dump_dir.string());
    }
    args.insert(args.end(), options.extra.begin(), options.extra.end());
    child_ = std::make_unique<ChildProcess>(args);
    link_ = options.link;
    dump_dir_ = options.dump_dir;

    // One deadline covers the whole loop, so other lines printed before the ready line do not
    // extend the wait.
    const auto end = Clock::now() + options.ready_limit;
    for (;;) {
        const auto line = child_->line(left_until(end));
        if (line && line->rfind("devsim ready", 0) == 0) return;
        if (!line || Clock::now() >= end) {
            // The output is fetched before stop(), because stop() destroys child_ and the text
            // would go with it.
            const std::string said = child_->output();
            stop();
            throw std::runtime_error("devsim did not report ready" + (said.empty() ? "" : ": " + said));
        }
    }
}

bool DevsimProcess::dump(std::chrono::milliseconds limit)
{
    if (!running()) return false;
    child_->signal(SIGUSR1);
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        const auto line = child_->line(left_until(end));
        if (!line || line->rfind("devsim dump failed", 0) == 0) return false;
        if (*line == "devsim dumped") return true;
    }
    return false;
}

int DevsimProcess::stop(std::chrono::milliseconds limit)
{
    if (!child_) return -1;
    child_->terminate();
    const int status = child_->wait_exit(limit);
    child_.reset();
    // A status of 128 or more becomes -1: 137 is reported as -1, while 127 is passed on unchanged.
    return status >= 128 ? -1 : status;
}

std::string DevsimProcess::dumped(const std::string& name) const
{
    std::ifstream in(dump_dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
            // The right side is evaluated first, so a value that std::stol rejects throws before
            // the key is created and the line leaves no entry. "rx=12" stores 12 under "rx", and a
            // repeated key keeps its last value.
            counters[line.substr(0, eq)] = std::stol(line.substr(eq + 1));
        } catch (const std::exception&) {
        }
    }
    return counters;
}
