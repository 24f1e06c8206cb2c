#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The events of one run as JSON lines (--jsonl): one object per line, each
// with "event" (its kind) and "t" (seconds since the run began), for a
// program to follow a run without reading the status lines meant for people.
// docs/update-events.schema.json holds their form. Safe to call from any
// thread; each line is written whole and flushed.

// The four steps a run can be asked for, by the names of the command line.
enum class RunStep { FW, FR, PW, PR };
const char* step_name(RunStep step);

struct EventImage {
    std::string kind;     // "firmware" or "configuration"
    std::string path;     // as found
    std::uint64_t size = 0;
    std::string sha256;   // lower-case hex
};

using MacAddress = std::array<std::uint8_t, 6>;
// "00:1A:2B:3C:4D:5E"
std::string mac_text(const MacAddress& mac);

class RunEvents {
public:
    using LineWriter = std::function<void(const std::string& line)>;
    explicit RunEvents(LineWriter write);

    // "-" writes to `standard_output`, anything else appends to that file;
    // nothing (and `why`) when the file cannot be opened.
    static std::unique_ptr<RunEvents> open(const std::string& target, std::ostream& standard_output, std::string& why);

    void start(const std::string& port, const std::string& adapter, int bitrate_item, const std::vector<RunStep>& steps,
               const std::vector<EventImage>& images, const std::string& pace);
    // search_index as the search gives it (Found_In_Bootloader for a device
    // already in its bootloader); the MAC address from its protection area.
    void found(int search_index, const std::optional<MacAddress>& mac);
    // outcome: "read", "no answer", "unsteady", "line failed", "stopped".
    void protection(const std::string& outcome, std::optional<std::uint32_t> word, bool accepted, int reads);
    void step_start(RunStep step);
    void progress(RunStep step, int percent);
    // `count` commands of one request were sent again (step: none during the start).
    void retries(std::optional<RunStep> step, int count, const std::string& request);
    // result: "ok", "failed", "differs", "stopped" or "skipped"; why for the others.
    void step_result(RunStep step, const std::string& result, int retries, const std::string& why);
    void difference(RunStep step, std::uint32_t address, std::uint8_t wrote, std::uint8_t read);
    // Something a person is told besides the status lines (errors, notices).
    void message(const std::string& level, const std::string& text);
    // device: what the device does now, in words ("running its application", …).
    void end(int exit_code, const std::string& pace, bool went_to_application, const std::string& device);

private:
    void write(std::string line);

    LineWriter write_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point begun_;
};
