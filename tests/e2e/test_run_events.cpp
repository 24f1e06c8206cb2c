// --jsonl: the real tool's event lines over the simulated device with one
// fault a run, every line checked against docs/update-events.schema.json
// (scripts/check_events), and what the lines say checked against the run.
#include "auto_run_support.h"
#include "common/sha256.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Runs the update tool against a simulated device with one chosen fault per table row and compares
// its exit status, step results and event lines with what the row expects. For each row the main
// test starts a fresh simulator, parses the event file and picks out events by kind; a row may add
// a closer look through its callback. The event files stay in place until the loop is over,
// because one run of the schema checker then takes them all together. A second test covers an
// event file that cannot be opened.
struct Row {
    const char* name;
    std::vector<std::string> devsim;
    std::vector<std::string> options;            // besides --fast
    int exit = 0;
    std::map<std::string, std::string> results;  // step → result
    std::vector<std::string> events;             // kinds that must be among the lines
    std::function<void(const std::vector<json>&)> more = {};
};

std::vector<json> events_of(const std::string& text)
{
    std::vector<json> out;
    std::istringstream in(text);
    // Parsing without exceptions turns a malformed line into a discarded value that keeps its
    // place in the list. It is not an object, which is why the readers below test is_object before
    // they look inside.
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line, nullptr, false));
    return out;
}

// The pointer leads into the given vector and holds only while that is unchanged; null means there
// is no event of this kind.
const json* first(const std::vector<json>& events, const std::string& kind)
{
    for (const auto& e : events)
        if (e.is_object() && e.value("event", "") == kind) return &e;
    return nullptr;
}

// Whether a retries event names this step (a loaded machine may add others elsewhere).
bool retried_in(const std::vector<json>& events, const std::string& step)
{
    for (const auto& e : events)
        if (e.is_object() && e.value("event", "") == "retries" && e["step"] == step) return true;
    return false;
}

const std::map<std::string, std::string> all_ok = {{"FW", "ok"}, {"FR", "ok"}, {"PW", "ok"}, {"PR", "ok"}};

// The small run as in the fault matrix: firmware 3 blocks + record + 3 read,
// configuration 2 + 2; answers 1 in-boot, 2–3 protection, 4–6 firmware, 7
// record, 8–10 firmware read-back, 11–14 configuration.
std::vector<Row> rows()
{
    // The number given to a fault decides which step it hits: answer 5 lies within 4 to 6 and so
    // disturbs FW, while 9 lies within 8 to 10 and disturbs FR. A change in the image sizes or in
    // the order of requests shifts these numbers. Once a step fails or differs, the steps after it
    // are expected as "skipped".
    return {
        {"Clean", {"--mac", "0A1B2C3D4E5F"}, {}, 0, all_ok, {"start", "found", "protection", "step", "progress", "result", "end"},
         [](const std::vector<json>& e) {
             const json* f = first(e, "found");
             ASSERT_TRUE(f);
             EXPECT_EQ((*f)["mac"], "0A:1B:2C:3D:4E:5F");
             EXPECT_EQ((*f)["bitrate"], 250000);
             EXPECT_EQ((*f)["bootloader"], false);
             EXPECT_EQ((*first(e, "end"))["went_to_application"], true);
             EXPECT_EQ((*first(e, "end"))["device"], "running its application");
             EXPECT_EQ((*first(e, "protection"))["word"], "0x00000000");
             // The two reads are answers 2 and 3 of the numbering above.
             EXPECT_EQ((*first(e, "protection"))["reads"], 2);
         }},
        {"LostAnswer", {"--drop-answer", "5"}, {}, 0, all_ok, {"retries"},
         [](const std::vector<json>& e) {
             EXPECT_TRUE(retried_in(e, "FW"));
             EXPECT_TRUE(first(e, "found")->at("mac").is_string()); // unwritten: FF:FF:…
         }},
        {"SpoiledAnswer", {"--corrupt-answer", "9"}, {}, 0, all_ok, {"retries"},
         [](const std::vector<json>& e) { EXPECT_TRUE(retried_in(e, "FR")); }},
        {"SpoiledByteInTheDevice", {"--corrupt-byte", "8010"}, {}, 6,
         {{"FW", "ok"}, {"FR", "differs"}, {"PW", "skipped"}, {"PR", "skipped"}}, {"difference"},
         [](const std::vector<json>& e) {
             const json& d = *first(e, "difference");
             EXPECT_EQ(d["step"], "FR");
             EXPECT_EQ(d["address"], "0x00008010");
             // A sum of 255 means that every bit came back inverted: 0x12 written reads as 0xED,
             // 18 + 237.
             EXPECT_EQ(d["read"].get<int>(), 255 - d["wrote"].get<int>());
             // After a difference the device is not sent to its application, unlike in the clean
             // run.
             EXPECT_EQ((*first(e, "end"))["device"], "waiting in its bootloader");
         }},
        {"DeadLine", {"--stop-after", "4"}, {"--timing-block_retry_limit=2"}, 5,
         {{"FW", "failed"}, {"FR", "skipped"}, {"PW", "skipped"}, {"PR", "skipped"}}, {"retries", "message"}},
        {"PortVanishes", {"--close-after", "8"}, {}, 7,
         {{"FW", "ok"}, {"FR", "failed"}, {"PW", "skipped"}, {"PR", "skipped"}}, {"message"}},
        {"ProtectionRefused", {"--protection", "12345678"}, {}, 3,
         {{"FW", "skipped"}, {"FR", "skipped"}, {"PW", "skipped"}, {"PR", "skipped"}}, {"protection"},
         [](const std::vector<json>& e) {
             EXPECT_EQ((*first(e, "protection"))["word"], "0x12345678");
             EXPECT_EQ((*first(e, "protection"))["accepted"], false);
         }},
        {"NoDevice", {"--no-device"}, {}, 2,
         {{"FW", "skipped"}, {"FR", "skipped"}, {"PW", "skipped"}, {"PR", "skipped"}}, {"start", "end"},
         [](const std::vector<json>& e) { EXPECT_FALSE(first(e, "found")); }},
    };
}

TEST(RunEvents, EveryLineOfAFaultRunMatchesTheSchemaAndTellsTheRun)
{
    TempDir dir;
    // In blocks of 64 bytes, 130 bytes take three (64 + 64 + 2) and 100 take two (64 + 36), the
    // block counts on which the answer numbers in rows() rest.
    const std::string fw = e2e::pattern_bytes(130, 21), cfg = e2e::pattern_bytes(100, 22);
    spit(dir / "fw.sim", fw);
    spit(dir / "bank.bin", cfg);
    std::vector<std::string> files;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // A folder for each row keeps its event file from being overwritten before the schema
        // check at the end.
        const fs::path folder = dir / row.name;
        fs::create_directories(folder);
        DevsimProcess sim(folder, row.devsim);
        const std::string events = (folder / "events.jsonl").string();
        std::vector<std::string> argv = {e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "8", "FW",
                                         "FR", "PW", "PR", (dir / "fw.sim").string(), (dir / "bank.bin").string(),
                                         "--fast", "--jsonl", events};
        argv.insert(argv.end(), row.options.begin(), row.options.end());
        const ChildRun run = run_child(argv, 120s);
        sim.stop();
        files.push_back(events);
        EXPECT_EQ(run.exit_code, row.exit) << run.out << run.err;
        // The status lines for people stay where they were.
        EXPECT_NE(run.out.find("INIT : "), std::string::npos) << run.out;

        const std::vector<json> e = events_of(slurp(events));
        // Has to stop the test here, since front() and back() on an empty vector are undefined.
        ASSERT_FALSE(e.empty());
        const json& start = e.front();
        EXPECT_EQ(start["event"], "start");
        EXPECT_EQ(start["images"][0]["sha256"], sha256_hex(fw));
        EXPECT_EQ(start["images"][1]["sha256"], sha256_hex(cfg));
        // The end event is required in every row, also where no device was found or the port
        // vanished.
        EXPECT_EQ(e.back()["event"], "end");
        EXPECT_EQ(e.back()["exit"], row.exit);
        std::map<std::string, std::string> results;
        for (const auto& x : e)
            if (x.is_object() && x.value("event", "") == "result") {
                // Checked before the assignment, which would otherwise let a second result replace
                // the first unnoticed.
                EXPECT_EQ(results.count(x["step"]), 0u) << "one result a step";
                results[x["step"]] = x["result"];
            }
        EXPECT_EQ(results, row.results);
        for (const auto& kind : row.events) EXPECT_TRUE(first(e, kind)) << kind;
        // Rows without a callback hold an empty function, and calling that would throw.
        if (row.more) row.more(e);
    }

    // One run with its events on standard output: nothing else stands there.
    {
        const fs::path folder = dir / "ToStandardOutput";
        fs::create_directories(folder);
        DevsimProcess sim(folder, {});
        const ChildRun run = run_child({e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "8", "NO",
                                        "NO", "PW", "PR", "-", (dir / "bank.bin").string(), "--fast", "--jsonl", "-"},
                                       120s);
        sim.stop();
        EXPECT_EQ(run.exit_code, 0) << run.err;
        spit(folder / "events.jsonl", run.out);
        files.push_back((folder / "events.jsonl").string());
        // A status line that strayed into standard output would not parse as an object and so
        // fails here.
        for (const auto& x : events_of(run.out)) EXPECT_TRUE(x.is_object()) << run.out;
        EXPECT_NE(run.err.find("PROJECT : OK"), std::string::npos) << run.err; // the status lines went to standard error
    }

    std::vector<std::string> check = {std::string(ORCH_SOURCE_DIR) + "/scripts/check_events",
                                      std::string(ORCH_SOURCE_DIR) + "/docs/update-events.schema.json"};
    check.insert(check.end(), files.begin(), files.end());
    const ChildRun checked = run_child(check, 60s);
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
}

TEST(RunEvents, AnEventFileThatCannotBeWrittenStopsTheRunBeforeThePortOpens)
{
    TempDir dir;
    spit(dir / "fw.sim", e2e::pattern_bytes(130, 1));
    DevsimProcess sim(dir.path(), {});
    const ChildRun run = run_child({e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "8", "FW", "NO",
                                    "NO", "NO", (dir / "fw.sim").string(), "-", "--fast", "--jsonl",
                                    (dir / "no" / "such" / "folder.jsonl").string()},
                                   60s);
    sim.stop();
    EXPECT_EQ(run.exit_code, 64);
    EXPECT_NE(run.err.find("folder.jsonl"), std::string::npos) << run.err;
    // No setup line reached the simulated converter, which shows that the tool gave up before
    // talking to it.
    EXPECT_EQ(sim.counters().at("setup_lines"), 0);
}

} // namespace
