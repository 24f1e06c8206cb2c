/*
 * Builds up the record of one job from the JSON event lines its process prints, and writes
 * finished records as JSON and CSV. Each line taken updates the fields its event concerns; a
 * step's result moves from "not run" through "running" to what the job reports. If the process
 * ends without an end event, ended_without_end settles the open fields instead. Both writers read
 * the same records, so a new field needs a place in each.
 */
#include "cantool/batch/job_record.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

using nlohmann::json;

namespace {

// A step that is no string or has an unknown name gives nothing, and the event then changes
// nothing but still counts as taken.
std::optional<RunStep> step_of(const json& j)
{
    if (!j.is_string()) return std::nullopt;
    for (RunStep s : {RunStep::FW, RunStep::FR, RunStep::PW, RunStep::PR})
        if (j.get<std::string>() == step_name(s)) return s;
    return std::nullopt;
}

// The enum's value is the index into results, so the values of RunStep must stay within its size.
std::size_t at(RunStep s)
{
    return static_cast<std::size_t>(s);
}

} // namespace

JobRecord::JobRecord(const BatchJob& job) : index(job.index), port(job.port), steps(job.steps)
{
    for (RunStep s : steps) results[at(s)] = "not run";
    if (!job.firmware.empty()) images.push_back({"firmware", job.firmware.string(), ""});
    if (!job.configuration.empty()) images.push_back({"configuration", job.configuration.string(), ""});
}

// Answers false for a line that is not an event object or lacks a field its kind needs; the caller
// then redraws nothing. Unknown kinds answer true and are ignored, so a job may print new events
// without harm.
bool JobRecord::take(const std::string& line)
{
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string()) return false;
    const std::string kind = j["event"];
    try {
        if (kind == "start") {
            started = true;
            // What the job itself reports replaces the list made from the manifest, so the images
            // are not listed twice.
            images.clear();
            for (const auto& i : j.at("images"))
                images.push_back({i.at("kind").get<std::string>(), i.at("path").get<std::string>(),
                                  i.at("sha256").get<std::string>()});
        } else if (kind == "found") {
            if (j.at("mac").is_string()) mac = j["mac"].get<std::string>();
        } else if (kind == "step") {
            if (const auto s = step_of(j.at("step"))) {
                step_now = step_name(*s);
                percent = 0;
                results[at(*s)] = "running";
            }
        } else if (kind == "progress") {
            if (const auto s = step_of(j.at("step"))) {
                step_now = step_name(*s);
                percent = j.at("percent").get<int>();
            }
        } else if (kind == "retries") {
            // Each event carries an increment: counts of 2 and 3 make 5.
            retries += j.at("count").get<int>();
        } else if (kind == "result") {
            if (const auto s = step_of(j.at("step"))) {
                results[at(*s)] = j.at("result").get<std::string>();
                // -1 stands for no percentage. It is set only if the result belongs to the step
                // now shown, so a result for another step leaves the display alone.
                if (step_now == step_name(*s)) percent = -1;
                // Later notes replace earlier ones, so the last failure or error message is what
                // the results show.
                if (j.contains("why") && results[at(*s)] != "ok" && results[at(*s)] != "skipped")
                    note = step_name(*s) + std::string(": ") + j["why"].get<std::string>();
            }
        } else if (kind == "message") {
            if (j.at("level") == "error") note = j.at("text").get<std::string>();
        } else if (kind == "end") {
            // Having a value here is how Batch::ended knows that the end event arrived.
            exit = j.at("exit").get<int>();
            seconds = j.at("seconds").get<double>();
            device = j.at("device").get<std::string>();
            step_now.clear();
            percent = -1;
        }
    } catch (const json::exception&) {
        return false;
    }
    return true;
}

// With FW "ok", PW "running" and PR "not run", a started job ends up as "ok", "failed" and
// "skipped". If no start event came, "not run" stays, as nothing was begun.
void JobRecord::ended_without_end(int status, const std::string& why)
{
    exit = status;
    note = why;
    for (RunStep s : steps)
        if (results[at(s)] == "running") results[at(s)] = "failed";
        else if (results[at(s)] == "not run" && started) results[at(s)] = "skipped";
    if (device.empty()) device = "unknown";
}

std::string results_json(const std::vector<JobRecord>& records)
{
    json out;
    out["jobs"] = json::array();
    for (const auto& r : records) {
        json j;
        j["port"] = r.port;
        j["mac"] = r.mac.empty() ? json(nullptr) : json(r.mac);
        j["images"] = json::array();
        for (const auto& i : r.images)
            j["images"].push_back({{"kind", i.kind}, {"path", i.path}, {"sha256", i.sha256}});
        j["steps"] = json::object();
        for (RunStep s : r.steps) j["steps"][step_name(s)] = r.results[at(s)];
        j["retries"] = r.retries;
        // Rounded to milliseconds: 12.34567 becomes 12.346, the same precision as in the CSV.
        j["seconds"] = std::round(r.seconds * 1000.0) / 1000.0;
        j["exit"] = r.exit ? json(*r.exit) : json(nullptr);
        j["device"] = r.device;
        if (!r.note.empty()) j["note"] = r.note;
        out["jobs"].push_back(j);
    }
    // A note can hold raw text from standard error. With the default handler, dump throws on
    // invalid UTF-8 and the results would be lost; replace puts a substitute character there.
    return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

namespace {

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

} // namespace

std::string results_csv(const std::vector<JobRecord>& records)
{
    std::string out = "port,mac,firmware,firmware_sha256,configuration,configuration_sha256,FW,FR,PW,PR,retries,"
                      "seconds,exit,device,note\r\n";
    for (const auto& r : records) {
        std::string fw, fw_sum, cfg, cfg_sum;
        // Each kind has one pair of columns: anything but "firmware" goes to the configuration
        // pair, and a second image of the same kind would replace the first.
        for (const auto& i : r.images) {
            const bool firmware = i.kind == "firmware";
            (firmware ? fw : cfg) = i.path;
            (firmware ? fw_sum : cfg_sum) = i.sha256;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        std::vector<std::string> fields = {r.port, r.mac, fw, fw_sum, cfg, cfg_sum};
        // The columns are fixed by the heading, so all four steps are written here, unlike the
        // JSON, which names just the job's own steps.
        for (RunStep s : {RunStep::FW, RunStep::FR, RunStep::PW, RunStep::PR}) fields.push_back(r.results[at(s)]);
        fields.push_back(std::to_string(r.retries));
        fields.push_back(seconds);
        // An empty field marks a job that has no exit status because it was never started, which 0
        // would hide.
        fields.push_back(r.exit ? std::to_string(*r.exit) : "");
        fields.push_back(r.device);
        fields.push_back(r.note);
        for (std::size_t k = 0; k < fields.size(); ++k) out += (k ? "," : "") + csv_field(fields[k]);
        out += "\r\n";
    }
    return out;
}
