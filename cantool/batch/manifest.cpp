/*
 * Checks a JSON manifest and turns it into jobs, and turns a job into the argument list of one
 * tool run. One Reader does one read: it parses the text, checks each entry on its own, then
 * compares the jobs with each other. Problems are gathered in one error list, so the caller must
 * look at that list before using the jobs, which can be half filled. The list also steers the
 * work: the command line check and the comparison of jobs run only while it is empty.
 */
#include "cantool/batch/manifest.h"

#include "cantool/boot/procedures/auto_sequence.h"
#include "cantool/boot/command/command_line.h"
#include "cantool/boot/protocol/device_map.h"
#include "cantool/can/open_channel.h"
#include "cantool/link/serial_port.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

bool BatchJob::has(RunStep step) const
{
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

namespace {

// Large enough for any manifest a person writes; a bigger file is not one.
constexpr std::uintmax_t Manifest_Limit = 16u * 1024u * 1024u;

// The keys a job may have. A key outside this set is an error, so a new field has to be added here
// as well as read in Reader::job.
const std::set<std::string>& job_fields()
{
    static const std::set<std::string> fields = {"port", "bitrate", "steps", "firmware", "configuration", "options"};
    return fields;
}

// Options that make no sense for one job of a batch.
const std::set<std::string>& refused_options()
{
    // Compared with the bare name from option_name, so the entries stand here without "=" and
    // value. "--jsonl" is among them because job_arguments already gives it to every job.
    static const std::set<std::string> names = {"--batch", "--results", "--jsonl",  "--read-config",
                                                "--help",  "--version", "--language", "--workspace"};
    return names;
}

// Cuts at the first '=': "--pace=adaptive" gives "--pace". Without '=' find returns npos and
// substr keeps the whole text.
std::string option_name(const std::string& option)
{
    return option.substr(0, option.find('='));
}

// Good for one read(), since out_ gathers jobs and errors and is not emptied. folder_ is made
// absolute at construction, so image paths do not depend on the working directory later.
class Reader {
public:
    explicit Reader(const fs::path& file) : file_(file), folder_(fs::absolute(file).parent_path()) {}

    ManifestRead read();

private:
    void error(const std::string& where, const std::string& what)
    {
        out_.errors.push_back(file_.string() + ": " + where + (where.empty() ? "" : ": ") + what);
    }
    void job(std::size_t index, const json& j);
    bool image(const std::string& where, const json& value, int section, fs::path& into);
    void conflicts();

    fs::path file_, folder_;
    ManifestRead out_;
};

// Two names of one device must give the same key, or conflicts() would miss them. A SocketCAN
// interface gets a prefix that keeps it apart from file paths. For other adapters links are
// followed, and weakly_canonical also accepts a path whose last parts do not exist; if it fails,
// the unresolved path is the key.
std::string port_key(const std::string& port)
{
    const PortChoice choice = read_port(port);
    if (choice.kind == AdapterKind::SocketCan) return "socketcan:" + choice.device;
    std::error_code ec;
    const fs::path device = device_path(choice.device);
    const fs::path canonical = fs::weakly_canonical(device, ec);
    return ec ? device.string() : canonical.string();
}

ManifestRead Reader::read()
{
    out_.manifest.file = file_;
    std::error_code ec;
    if (!fs::is_regular_file(file_, ec)) {
        error("", fs::exists(file_, ec) ? "not a file" : "file not found");
        return out_;
    }
    // On failure file_size gives the largest value of its type, so a file whose size cannot be had
    // stops here too.
    if (fs::file_size(file_, ec) > Manifest_Limit) {
        error("", "larger than 16 MiB: not a manifest");
        return out_;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tells a file that did not open. An empty file passes, because inserting nothing sets the
    // fail bit on text and not on in; the parser then refuses it.
    if (!in) {
        error("", "cannot be read");
        return out_;
    }
    json root;
    try {
        root = json::parse(text.str());
    } catch (const json::parse_error& e) {
        error("", std::string("not JSON: ") + e.what());
        return out_;
    }
    if (!root.is_object()) {
        error("", "not a JSON object with \"jobs\"");
        return out_;
    }
    for (const auto& [key, value] : root.items())
        if (key != "jobs") error(key, "unknown field (the manifest holds \"jobs\")");
    if (!root.contains("jobs")) {
        error("jobs", "missing");
        return out_;
    }
    const json& jobs = root["jobs"];
    if (!jobs.is_array() || jobs.empty()) {
        error("jobs", "must be a list of at least one job");
        return out_;
    }
    // Goes on after a bad entry, so one run lists the errors of all jobs.
    for (std::size_t i = 0; i < jobs.size(); ++i) job(i, jobs[i]);
    // Only with no error at all does every job have its port key and steps, and does its place in
    // the list equal its index in the manifest: an entry that is not an object is not stored.
    if (out_.errors.empty()) conflicts();
    return out_;
}

// Finds and checks one image file. A relative name starts from the manifest's folder, and into is
// set only on success, so after an error the job's path stays empty.
bool Reader::image(const std::string& where, const json& value, int section, fs::path& into)
{
    if (!value.is_string() || value.get<std::string>().empty()) {
        error(where, "must be a file name");
        return false;
    }
    fs::path path = value.get<std::string>();
    if (path.is_relative()) path = folder_ / path;
    path = find_image(path.lexically_normal());
    const auto bytes = read_image_file(path);
    if (!bytes) {
        error(where, path.string() + ": file not found or not readable");
        return false;
    }
    // The refusal depends on the section (0 firmware, 1 configuration) and the size in bytes; an
    // empty text means accepted.
    if (const std::string why = image_refusal(section, bytes->size()); !why.empty()) {
        error(where, path.string() + ": " + why);
        return false;
    }
    into = path;
    return true;
}

// Checks one entry and stores it even when fields were wrong; only an entry that is not an object
// is left out. Each value's type is tested before get(), which throws on a wrong type.
void Reader::job(std::size_t index, const json& j)
{
    const std::string at = "jobs[" + std::to_string(index) + "]";
    if (!j.is_object()) {
        error(at, "must be an object");
        return;
    }
    BatchJob job;
    job.index = index;
    for (const auto& [key, value] : j.items())
        if (!job_fields().count(key)) error(at + "." + key, "unknown field");

    if (!j.contains("port")) error(at + ".port", "missing");
    else if (!j["port"].is_string() || j["port"].get<std::string>().empty()) error(at + ".port", "must be a port name");
    else {
        job.port = j["port"].get<std::string>();
        if (const PortChoice c = read_port(job.port); !c.error.empty()) error(at + ".port", c.error);
        job.port_key = port_key(job.port);
    }

    // The range is tested as long long before the value is narrowed to int. A number written 8.0
    // is a float in JSON and is refused; 8 is taken.
    if (!j.contains("bitrate")) error(at + ".bitrate", "missing");
    else if (!j["bitrate"].is_number_integer() || j["bitrate"].get<long long>() < 0 || j["bitrate"].get<long long>() > 11)
        error(at + ".bitrate", "must be the bit-rate index 0 (search) to 11");
    else job.bitrate = j["bitrate"].get<int>();

    // A set drops repeats and sorts by the enum, so ["PW", "FW", "FW"] becomes FW, PW whatever the
    // order in the manifest.
    std::set<RunStep> steps;
    if (!j.contains("steps")) error(at + ".steps", "missing");
    else if (!j["steps"].is_array() || j["steps"].empty()) error(at + ".steps", "must be a list of FW, FR, PW, PR");
    else {
        for (const auto& s : j["steps"]) {
            const std::string name = s.is_string() ? s.get<std::string>() : std::string();
            bool known = false;
            for (RunStep r : {RunStep::FW, RunStep::FR, RunStep::PW, RunStep::PR})
                if (name == step_name(r)) {
                    steps.insert(r);
                    known = true;
                }
            if (!known) error(at + ".steps", (s.is_string() ? "\"" + name + "\"" : s.dump()) + " is not one of FW, FR, PW, PR");
        }
        // These three tests are independent: ["FR"] alone gives two errors, one for the missing FW
        // and one for having nothing to write.
        if (steps.count(RunStep::FR) && !steps.count(RunStep::FW)) error(at + ".steps", "FR reads back a firmware only with FW");
        if (steps.count(RunStep::PR) && !steps.count(RunStep::PW)) error(at + ".steps", "PR reads back a configuration only with PW");
        if (!steps.count(RunStep::FW) && !steps.count(RunStep::PW)) error(at + ".steps", "nothing to write: give FW or PW");
    }
    job.steps.assign(steps.begin(), steps.end());

    const std::pair<const char*, RunStep> images[] = {{"firmware", RunStep::FW}, {"configuration", RunStep::PW}};
    for (const auto& [field, step] : images) {
        const int section = step == RunStep::FW ? 0 : 1;
        fs::path& into = step == RunStep::FW ? job.firmware : job.configuration;
        // An image whose step is not asked is not looked at, even if its file is missing. Its path
        // stays empty, which job_arguments writes as "-".
        if (!steps.count(step)) continue;
        if (!j.contains(field)) error(at + "." + field, std::string("missing (") + step_name(step) + " writes it)");
        else image(at + "." + field, j[field], section, into);
    }

    if (j.contains("options")) {
        const json& o = j["options"];
        bool strings = o.is_array();
        if (strings)
            for (const auto& v : o) strings = strings && v.is_string();
        if (!strings) error(at + ".options", "must be a list of texts");
        else {
            for (const auto& v : o) {
                const std::string option = v.get<std::string>();
                // Tested by bare name, so both "--results" and "--results=out.csv" are refused.
                if (refused_options().count(option_name(option)))
                    error(at + ".options", option_name(option) + " cannot be given for one job of a batch");
                else job.options.push_back(option);
            }
        }
    }
    // The error list is that of the whole manifest, so an error in jobs[0] also holds back this
    // check for the jobs after it. It needs valid fields, as job_arguments builds a full command
    // line from them.
    if (!job.port.empty() && out_.errors.empty()) {
        // The job's whole command line read as the tool reads it: its options' values, and the bit rate against the adapter.
        const ToolCommandLine cl = read_command_line(job_arguments(job, {}));
        for (const auto& e : cl.options.errors) error(at + (e.starts_with("BAUD ") ? ".bitrate" : ".options"), e);
        // The eight are the positional items of job_arguments: port, bit rate, four steps and two
        // images. A loose value among the options would count as a ninth.
        if (cl.PCount != 8) error(at + ".options", "a value stands alone; each option is one text or a text and its value");
    }
    out_.manifest.jobs.push_back(std::move(job));
}

// Compares each pair of jobs once and puts the error on the later one. On one port, FW in jobs[0]
// and PW in jobs[1] pass, while FW in both is an error at jobs[1]. FR and PR need no test, because
// job() accepts them only with FW and PW.
void Reader::conflicts()
{
    const auto& jobs = out_.manifest.jobs;
    for (std::size_t a = 0; a < jobs.size(); ++a)
        for (std::size_t b = a + 1; b < jobs.size(); ++b) {
            if (jobs[a].port_key != jobs[b].port_key) continue;
            for (RunStep step : {RunStep::FW, RunStep::PW})
                if (jobs[a].has(step) && jobs[b].has(step))
                    error("jobs[" + std::to_string(b) + "].steps",
                          std::string(step_name(step)) + " on port " + jobs[b].port + " again: jobs[" +
                              std::to_string(a) + "] writes the same " +
                              (step == RunStep::FW ? "firmware" : "configuration") +
                              " area of the same device; one job per port and area");
        }
}

} // namespace

ManifestRead read_manifest(const fs::path& file)
{
    return Reader(file).read();
}

// The positional items have fixed places, so a step not asked is written "NO" and an absent image
// "-" instead of being left out. Common options come before the job's own. Reader::job calls this
// with no common options to check a job.
std::vector<std::string> job_arguments(const BatchJob& job, const std::vector<std::string>& common)
{
    std::vector<std::string> args = {"--no-window", "--jsonl", "-", job.port, std::to_string(job.bitrate),
                                     job.has(RunStep::FW) ? "FW" : "NO", job.has(RunStep::FR) ? "FR" : "NO",
                                     job.has(RunStep::PW) ? "PW" : "NO", job.has(RunStep::PR) ? "PR" : "NO",
                                     job.firmware.empty() ? "-" : job.firmware.string(),
                                     job.configuration.empty() ? "-" : job.configuration.string()};
    args.insert(args.end(), common.begin(), common.end());
    args.insert(args.end(), job.options.begin(), job.options.end());
    return args;
}
