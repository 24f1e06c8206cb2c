/*
 * Turns what happens in a run into JSON lines. Each event method builds one object through
 * ORCH_EVENT, which stamps the kind and the time since construction, adds its own fields, and
 * hands the serialized text to write(). That calls the LineWriter under a mutex, so lines from
 * several threads do not mix. ordered_json keeps the fields in the order they are added, which
 * puts "event" and "t" first. Values that are unknown are mostly written as null, so their keys
 * stay present.
 */
#include "cantool/events/run_events.h"

#include "cantool/boot/worker/requests.h"
#include "cantool/link/bit_rates.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <ostream>

using json = nlohmann::ordered_json;

const char* step_name(RunStep step)
{
    switch (step) {
    case RunStep::FW: return "FW";
    case RunStep::FR: return "FR";
    case RunStep::PW: return "PW";
    case RunStep::PR: return "PR";
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new step is missing above.
    return "";
}

std::string mac_text(const MacAddress& mac)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i) s += ':';
        // Both halves of the byte are written, so a leading zero stays: 0x0A gives "0A".
        s += digits[mac[i] >> 4];
        s += digits[mac[i] & 0xF];
    }
    return s;
}

RunEvents::RunEvents(LineWriter write) : write_(std::move(write)), begun_(std::chrono::steady_clock::now()) {}

std::unique_ptr<RunEvents> RunEvents::open(const std::string& target, std::ostream& standard_output, std::string& why)
{
    // The writer keeps a reference to the stream, so the stream must outlive the returned object.
    if (target == "-")
        return std::make_unique<RunEvents>([&standard_output](const std::string& line) {
            standard_output << line << '\n';
            standard_output.flush();
        });
    // A live stream, appended line by line (like the trace), so that it can be followed while the run goes on.
    auto file = std::make_shared<std::ofstream>(target, std::ios::app | std::ios::binary);
    // why is written only on failure; a successful open leaves it as it was.
    if (!*file) {
        why = target + ": cannot be opened for writing";
        return nullptr;
    }
    // std::function needs a copyable callable and an ofstream cannot be copied, hence the shared
    // pointer. The file stays open as long as the writer exists.
    return std::make_unique<RunEvents>([file](const std::string& line) {
        *file << line << '\n';
        file->flush();
    });
}

namespace {

json with_kind(const char* kind, double t)
{
    json j;
    j["event"] = kind;
    // Rounded to milliseconds: 1.23456 becomes 1.235.
    j["t"] = std::round(t * 1000.0) / 1000.0;
    return j;
}

std::string hex32(std::uint32_t v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    // Starts at the top four bits, so there are always eight digits: 0x1F gives "0x0000001F".
    for (int k = 28; k >= 0; k -= 4) s += digits[(v >> k) & 0xF];
    return s;
}

// A path or a message in another encoding than UTF-8 must not end the run: its bad bytes become U+FFFD.
std::string line_of(const json& j)
{
    // An indent of -1 puts the object on one line, and line breaks inside strings are escaped, so
    // one event cannot spread over two lines.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

void RunEvents::write(std::string line)
{
    // Held during the writer call as well, because the writer itself does no locking. A writer
    // must not report an event from inside this call, or it would lock the same mutex twice.
    std::lock_guard lock(mutex_);
    write_(line);
}

// Declares the local j that the rest of the method fills, so it can stand only once in a scope and
// only in a member function, as it reads begun_.
#define ORCH_EVENT(kind)                                                                                           \
    json j = with_kind(kind, std::chrono::duration<double>(std::chrono::steady_clock::now() - begun_).count())

void RunEvents::start(const std::string& port, const std::string& adapter, int bitrate_item,
                      const std::vector<RunStep>& steps, const std::vector<EventImage>& images, const std::string& pace)
{
    ORCH_EVENT("start");
    j["port"] = port;
    j["adapter"] = adapter;
    j["bitrate"] = bitrate_item;
    // Set to an array first, so that a run without steps gives [] and not a missing key. The same
    // holds for the images.
    j["steps"] = json::array();
    for (RunStep s : steps) j["steps"].push_back(step_name(s));
    j["images"] = json::array();
    for (const auto& i : images)
        j["images"].push_back({{"kind", i.kind}, {"path", i.path}, {"size", i.size}, {"sha256", i.sha256}});
    j["pace"] = pace;
    write(line_of(j));
}

void RunEvents::found(int search_index, const std::optional<MacAddress>& mac)
{
    ORCH_EVENT("found");
    const bool in_bootloader = search_index == Found_In_Bootloader;
    j["bootloader"] = in_bootloader;
    // The index is checked against both ends of the table before use. A device in its bootloader,
    // index 0 and an index outside the table all give a null bit rate.
    if (!in_bootloader && search_index > 0 && search_index < static_cast<int>(bit_rate_table().size()))
        j["bitrate"] = bit_rate_table()[static_cast<std::size_t>(search_index)].rate;
    else j["bitrate"] = nullptr;
    // Both branches are made json because the conditional operator needs one common type.
    j["mac"] = mac ? json(mac_text(*mac)) : json(nullptr);
    write(line_of(j));
}

void RunEvents::protection(const std::string& outcome, std::optional<std::uint32_t> word, bool accepted, int reads)
{
    ORCH_EVENT("protection");
    j["outcome"] = outcome;
    j["word"] = word ? json(hex32(*word)) : json(nullptr);
    j["accepted"] = accepted;
    j["reads"] = reads;
    write(line_of(j));
}

void RunEvents::step_start(RunStep step)
{
    ORCH_EVENT("step");
    j["step"] = step_name(step);
    write(line_of(j));
}

void RunEvents::progress(RunStep step, int percent)
{
    ORCH_EVENT("progress");
    j["step"] = step_name(step);
    j["percent"] = percent;
    write(line_of(j));
}

void RunEvents::retries(std::optional<RunStep> step, int count, const std::string& request)
{
    ORCH_EVENT("retries");
    // Null when the commands were repeated while no step was running.
    j["step"] = step ? json(step_name(*step)) : json(nullptr);
    j["count"] = count;
    j["request"] = request;
    write(line_of(j));
}

void RunEvents::step_result(RunStep step, const std::string& result, int retries, const std::string& why)
{
    ORCH_EVENT("result");
    j["step"] = step_name(step);
    j["result"] = result;
    j["retries"] = retries;
    // Unlike the null fields elsewhere, an empty reason leaves the key out.
    if (!why.empty()) j["why"] = why;
    write(line_of(j));
}

void RunEvents::difference(RunStep step, std::uint32_t address, std::uint8_t wrote, std::uint8_t read)
{
    ORCH_EVENT("difference");
    j["step"] = step_name(step);
    // The address is hexadecimal text, but the two bytes are plain JSON numbers: 0x1F appears as
    // 31.
    j["address"] = hex32(address);
    j["wrote"] = wrote;
    j["read"] = read;
    write(line_of(j));
}

void RunEvents::message(const std::string& level, const std::string& text)
{
    ORCH_EVENT("message");
    j["level"] = level;
    j["text"] = text;
    write(line_of(j));
}

void RunEvents::end(int exit_code, const std::string& pace, bool went_to_application, const std::string& device)
{
    // Taken separately from "t", which is stamped just afterwards, so the two can differ slightly.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun_).count();
    ORCH_EVENT("end");
    j["exit"] = exit_code;
    j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    j["pace"] = pace;
    j["went_to_application"] = went_to_application;
    j["device"] = device;
    write(line_of(j));
}
