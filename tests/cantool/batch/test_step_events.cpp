/*
 * Checks how pairs of status codes are turned into JSON events for each step of a run. A test
 * shows the codes to StepEvents in the order a run would, calls finish once at the end, and reads
 * the lines that RunEvents handed to its callback. The table covers runs that succeed, fail, stop
 * or never start; further tests cover retry counts and the written form of addresses and broken
 * text.
 */
#include "cantool/boot/command/status_lines.h"
#include "cantool/events/step_events.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// One call of show: the firmware's code, the configuration's code, and whether the run is being
// stopped at that moment.
struct Shown {
    int firm, proj;
    bool stopping = false;
};

struct Row {
    const char* name;
    std::vector<RunStep> steps;
    std::vector<Shown> shown;
    // Passed to finish, apart from the stopping flag of each code shown; the row for a stopped run
    // sets both.
    bool stopped = false;
    std::vector<std::string> expected; // "step FW", "result FW ok"
};

// Events as "kind step [result]", from the lines written.
std::vector<std::string> brief(const std::vector<std::string>& lines)
{
    // Reads "step" as a string, so it suits only events that name one. A retry before the first
    // step has a null there and would throw, which is why the retry test parses its lines itself.
    std::vector<std::string> out;
    for (const auto& l : lines) {
        const json j = json::parse(l);
        std::string s = j["event"].get<std::string>() + " " + j["step"].get<std::string>();
        if (j.contains("result")) s += " " + j["result"].get<std::string>();
        out.push_back(s);
    }
    return out;
}

using namespace status;
const std::vector<RunStep> all = {RunStep::FW, RunStep::FR, RunStep::PW, RunStep::PR};

// The codes as the automatic sequence shows them, and the steps' events they give.
TEST(StepEvents, StatusCodesBecomeEachStepsBeginningAndResult)
{
    // One code can give two events: Reading after Writing first closes FW as ok and then begins
    // FR. An error shown before any Writing gives a result without a "step" event, because the
    // step never began.
    const Row table[] = {
        {"every step OK", all,
         {{Pending, Pending}, {Writing, Pending}, {Reading, Pending}, {Ok, Pending}, {Ok, Writing}, {Ok, Reading}, {Ok, Ok}},
         false,
         {"step FW", "result FW ok", "step FR", "result FR ok", "step PW", "result PW ok", "step PR", "result PR ok"}},
        {"firmware read-back differs, the configuration is skipped", all,
         {{Pending, Pending}, {Writing, Pending}, {Reading, Pending}, {Error_After_Read, Pending}},
         false,
         {"step FW", "result FW ok", "step FR", "result FR differs", "result PW skipped", "result PR skipped"}},
        {"a write that fails", {RunStep::FW, RunStep::PW}, {{Writing, Pending}, {Error, Pending}}, false,
         {"step FW", "result FW failed", "result PW skipped"}},
        {"no read-back asked", {RunStep::PW}, {{Not_Used, Writing}, {Not_Used, Ok}}, false, {"step PW", "result PW ok"}},
        {"stopped while writing", all, {{Writing, Pending}, {Error, Pending, true}}, true,
         {"step FW", "result FW stopped", "result FR skipped", "result PW skipped", "result PR skipped"}},
        {"an image refused before anything is sent", {RunStep::FW, RunStep::PW}, {{Error, Pending}}, false,
         {"result FW failed", "result PW skipped"}},
        {"the port fails during the read-back (no code shown after it)", {RunStep::FW, RunStep::FR},
         {{Writing, Not_Used}, {Reading, Not_Used}}, false, {"step FW", "result FW ok", "step FR", "result FR failed"}},
        {"device not found", all, {{Firm_Protection, Proj_Protection}}, false,
         {"result FW skipped", "result FR skipped", "result PW skipped", "result PR skipped"}},
        {"file not found", {RunStep::FW}, {{File_Not_Found, Not_Used}}, false, {"result FW failed"}},
    };
    for (const auto& row : table) {
        std::vector<std::string> lines;
        // The callback holds lines by reference, so lines is declared first and outlives it.
        RunEvents events([&](const std::string& l) { lines.push_back(l); });
        StepEvents steps(events, row.steps);
        for (const auto& s : row.shown) steps.show(s.firm, s.proj, s.stopping);
        // Gives a result to every step the codes left open. After {Reading, Not_Used} with nothing
        // more shown, FR has begun and becomes failed; steps that never began become skipped.
        steps.finish(row.stopped, "the line failed", "an earlier step did not end OK");
        EXPECT_EQ(brief(lines), row.expected) << row.name;
    }
}

TEST(StepEvents, RetriesCountToTheStepThatRuns)
{
    std::vector<std::string> lines;
    RunEvents events([&](const std::string& l) { lines.push_back(l); });
    StepEvents steps(events, {RunStep::FW, RunStep::FR});
    steps.add_retries(1, "protection word");          // during the start: no step
    steps.show(Writing, Not_Used, false);
    steps.add_retries(2, "block write");
    steps.add_retries(0, "nothing");                  // no event for none
    steps.show(Reading, Not_Used, false);
    steps.show(Ok, Not_Used, false);
    steps.finish(false, "", "");
    // The total includes the retry made before any step, 1 + 2 = 3, while FW's own result counts
    // only its 2.
    EXPECT_EQ(steps.retries_total(), 3);
    // Six lines: the early retry, FW's step, retry and result, then FR's step and result. An
    // assertion, because the indexes below rely on it.
    ASSERT_EQ(lines.size(), 6u);
    const json start_retry = json::parse(lines[0]), step_retry = json::parse(lines[2]), fw = json::parse(lines[3]);
    EXPECT_TRUE(start_retry["step"].is_null());
    EXPECT_EQ(step_retry["step"], "FW");
    EXPECT_EQ(step_retry["count"], 2);
    EXPECT_EQ(fw["event"], "result");
    EXPECT_EQ(fw["retries"], 2);
    EXPECT_EQ(json::parse(lines[5])["retries"], 0);
}

TEST(RunEventsText, MacAndNamesInTheirWrittenForm)
{
    EXPECT_EQ(mac_text({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE}), "00:1A:2B:3C:4D:FE");
    std::vector<std::string> lines;
    RunEvents events([&](const std::string& l) { lines.push_back(l); });
    events.found(12, std::nullopt);                   // in its bootloader: no bit rate
    events.found(8, MacAddress{1, 2, 3, 4, 5, 6});
    // The byte FF cannot occur in UTF-8, and the JSON library by default throws when it writes
    // such a string. The three bytes expected below are U+FFFD, the replacement character.
    events.message("error", std::string("bad \xff byte"));
    const json a = json::parse(lines[0]), b = json::parse(lines[1]), c = json::parse(lines[2]);
    EXPECT_EQ(a["bootloader"], true);
    EXPECT_TRUE(a["bitrate"].is_null());
    EXPECT_TRUE(a["mac"].is_null());
    EXPECT_EQ(b["bitrate"], 250000);
    EXPECT_EQ(b["mac"], "01:02:03:04:05:06");
    EXPECT_EQ(c["text"], "bad \xEF\xBF\xBD byte"); // not UTF-8: replaced, the run goes on
}

} // namespace
