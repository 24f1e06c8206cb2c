/*
 * Keeps pairs of bit-rate index and port in a text file, newest first. recall and remember derive
 * the key through key_of and parse the file afresh through read_entries, so they share no state
 * but the file. remember rewrites the file as a whole; lines that don't parse are dropped on the
 * way.
 */
#include "cantool/boot/procedures/rate_memory.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <system_error>
#include <vector>

#include "cantool/link/serial_port.h"
#include "common/atomic_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPortsKept = 16;
constexpr std::size_t kLargestFile = 64 * 1024;

std::string key_of(const std::string& port)
{
    // A path that can't be resolved, as when the device node is gone, serves as the key
    // unresolved.
    const std::string path = device_path(port);
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? path : real.string();
}

// A bit-rate index (1 … 11): what a boot request was answered at.
bool a_rate(int index)
{
    return index >= 1 && index <= 11;
}

struct Entry {
    int index;
    std::string key;
};

std::vector<Entry> read_entries(const fs::path& file)
{
    std::vector<Entry> entries;
    std::string text;
    if (file.empty() || !read_file(file, text, kLargestFile)) return entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only the first blank separates, so a path may contain further ones.
        const auto blank = line.find(' ');
        if (blank == std::string::npos || blank + 1 >= line.size()) continue;
        int index = 0;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + blank, index);
        // The number must reach right up to the blank: from_chars alone would accept "7x" as 7.
        if (ec == std::errc() && end == line.data() + blank && a_rate(index))
            entries.push_back({index, line.substr(blank + 1)});
    }
    return entries;
}

} // namespace

fs::path RateMemory::default_file()
{
    fs::path folder;
    // A relative or empty value counts as unset and falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/') folder = fs::path(home) / ".config";
    else return {};
    return folder / "Orchestor" / "CAN_40918_Update.rates";
}

std::optional<int> RateMemory::recall(const std::string& port) const
{
    const std::string key = key_of(port);
    for (const Entry& e : read_entries(file_))
        if (e.key == key) return e.index;
    return std::nullopt;
}

bool RateMemory::remember(const std::string& port, int index) const
{
    if (file_.empty() || !a_rate(index)) return false;
    const std::string key = key_of(port);
    // A line break in the path would split the entry in two.
    if (key.find('\n') != std::string::npos) return false;
    std::string text = std::to_string(index) + " " + key + "\n";
    // The new entry counts as the first, so at most 15 others follow and the oldest drop out.
    std::size_t kept = 1;
    for (const Entry& e : read_entries(file_)) {
        if (e.key == key || kept == kPortsKept) continue;
        text += std::to_string(e.index) + " " + e.key + "\n";
        ++kept;
    }
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    return static_cast<bool>(write_file_atomic(file_, text));
}
