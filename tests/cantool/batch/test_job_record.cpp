/*
 * Checks how a batch job's outcome is gathered from event lines and shown as JSON, CSV, a summary
 * table and live progress. The record tests feed JobRecord one line at a time, as a running job
 * would write them, then compare its fields and the texts made from it. One test ends a job
 * without its end event. The progress tests write to string streams, so the exact characters for a
 * terminal and for plain output can be compared.
 */
#include "cantool/batch/batch_run.h"
#include "cantool/batch/job_record.h"
#include "cantool/batch/progress_view.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

using nlohmann::json;

// The comma and the quotes in the configuration path make the CSV writer quote that field. PR is
// left out so that the outputs also have to show a step that was not asked for.
BatchJob job_on(const std::string& port)
{
    BatchJob j;
    j.index = 1;
    j.port = port;
    j.steps = {RunStep::FW, RunStep::FR, RunStep::PW};
    j.firmware = "/w/fw.sim";
    j.configuration = "/w/bank, \"B\".bin";
    return j;
}

TEST(JobRecord, EventLinesFillTheRecordAndBothResultForms)
{
    // The line that is no JSON stands between valid events to show that it is passed over and the
    // events after it still count.
    JobRecord r(job_on("/dev/ttyUSB1"));
    for (const char* line : {
             R"({"event":"start","t":0,"port":"/dev/ttyUSB1","adapter":"converter","bitrate":8,"steps":["FW","FR","PW"],"images":[{"kind":"firmware","path":"/w/fw.sim","size":3,"sha256":"ab"},{"kind":"configuration","path":"/w/bank, \"B\".bin","size":2,"sha256":"cd"}],"pace":"standard"})",
             "not an event line",
             R"({"event":"found","t":1,"bootloader":false,"bitrate":250000,"mac":"00:11:22:33:44:55"})",
             R"({"event":"step","t":1.1,"step":"FW"})",
             R"({"event":"progress","t":1.2,"step":"FW","percent":40})",
             R"({"event":"retries","t":1.3,"step":"FW","count":2,"request":"block write"})",
             R"({"event":"result","t":2,"step":"FW","result":"ok","retries":2})",
             R"({"event":"step","t":2,"step":"FR"})",
             R"({"event":"result","t":3,"step":"FR","result":"differs","retries":0,"why":"the read-back differs from the file"})",
             R"({"event":"result","t":3,"step":"PW","result":"skipped","retries":0,"why":"an earlier step did not end OK"})",
             R"({"event":"end","t":3.5,"exit":6,"seconds":3.5,"pace":"standard","went_to_application":false,"device":"waiting in its bootloader"})",
         })
        r.take(line);
    EXPECT_EQ(r.mac, "00:11:22:33:44:55");
    // The retries event and FW's result both carry the same 2 retries; they must not add up to 4.
    EXPECT_EQ(r.retries, 2);
    EXPECT_EQ(r.exit, 6);
    EXPECT_FALSE(r.succeeded());
    // PW's result has a reason too, but it only follows from FR's failure, so the note keeps the
    // earlier one.
    EXPECT_EQ(r.note, "FR: the read-back differs from the file");

    const json j = json::parse(results_json({r}));
    const json& rec = j["jobs"][0];
    EXPECT_EQ(rec["port"], "/dev/ttyUSB1");
    // Pairs that each begin with a string make a JSON object here, not an array. PR is absent
    // because the job does not have it.
    EXPECT_EQ(rec["steps"], json({{"FW", "ok"}, {"FR", "differs"}, {"PW", "skipped"}}));
    EXPECT_EQ(rec["images"][1]["sha256"], "cd");
    EXPECT_EQ(rec["exit"], 6);
    EXPECT_EQ(rec["seconds"], 3.5);

    const std::string csv = results_csv({r});
    std::istringstream rows(csv);
    std::string head, row;
    std::getline(rows, head);
    std::getline(rows, row);
    // getline takes off only the line feed, so the "\r" left at the end proves that rows end in CR
    // LF.
    EXPECT_EQ(head, "port,mac,firmware,firmware_sha256,configuration,configuration_sha256,FW,FR,PW,PR,retries,seconds,"
                    "exit,device,note\r");
    // Quotes inside a quoted field are doubled, the PR column stays empty, and seconds have three
    // decimals.
    EXPECT_EQ(row, "/dev/ttyUSB1,00:11:22:33:44:55,/w/fw.sim,ab,\"/w/bank, \"\"B\"\".bin\",cd,ok,differs,skipped,,2,"
                   "3.500,6,waiting in its bootloader,FR: the read-back differs from the file\r");
}

// A job whose process died: the step that ran failed, the exit is the process's status.
TEST(JobRecord, AJobThatEndsWithoutItsEndEvent)
{
    JobRecord r(job_on("/dev/x"));
    r.take(R"({"event":"start","t":0,"port":"/dev/x","adapter":"converter","bitrate":8,"steps":["FW"],"images":[],"pace":"standard"})");
    r.take(R"({"event":"step","t":1,"step":"FW"})");
    r.ended_without_end(134, "killed");
    EXPECT_EQ(r.exit, 134);
    // FW had begun and so counts as failed; FR never began and is skipped.
    EXPECT_EQ(r.results[0], "failed");
    EXPECT_EQ(r.results[1], "skipped");
    EXPECT_EQ(r.device, "unknown");
    const json j = json::parse(results_json({JobRecord(job_on("/dev/y"))}));
    EXPECT_TRUE(j["jobs"][0]["exit"].is_null()); // never ran
    EXPECT_EQ(j["jobs"][0]["steps"]["FW"], "not run");
}

TEST(BatchNames, ResultsCsvBesideTheJsonAndTheSummaryTable)
{
    EXPECT_EQ(csv_beside("out/results.json"), "out/results.csv");
    EXPECT_EQ(csv_beside("results"), "results.csv");
    // --batch and --results go, with their values, in both the "=" and the separate form. What is
    // left keeps its order, and "adaptive" stays behind --pace.
    EXPECT_EQ(batch_common_options({"--batch", "m.json", "--fast", "--results=r.json", "--pace", "adaptive",
                                    "--batch=x", "--results", "r.json", "--timing-x=1"}),
              (std::vector<std::string>{"--fast", "--pace", "adaptive", "--timing-x=1"}));
    JobRecord r(job_on("/dev/x"));
    r.take(R"({"event":"end","t":1,"exit":0,"seconds":1.25,"pace":"adaptive","went_to_application":true,"device":"running its application"})");
    const std::string table = summary_table({r});
    EXPECT_NE(table.find("job  port    mac  FW       FR       PW       PR  retries  seconds  exit  device"), std::string::npos) << table;
    // Index 1 is shown as job 2, and "-" stands for an unknown mac and for a step not in the job.
    // With only an end event read, the steps remain "not run" even at exit 0.
    EXPECT_NE(table.find("2    /dev/x  -    not run  not run  not run  -   0        1.2      0     running its application"),
              std::string::npos)
        << table;
}

TEST(ProgressView, PlainLinesWhenNotATerminalAndInPlaceOnOne)
{
    std::ostringstream plain;
    ProgressView p(plain, false, {"/dev/a", "/dev/b"});
    p.set(0, "FW 10 %", false);
    p.set(0, "FW 20 %", true);   // within a second: not printed
    p.set(0, "FW 20 %", true);   // unchanged
    // Printed although it comes at once after the other port's lines: the one-second limit holds
    // for each port by itself.
    p.set(1, "FW 5 %", true);
    p.say("job 1 on /dev/a: OK");
    EXPECT_EQ(plain.str(), "/dev/a: FW 10 %\n/dev/b: FW 5 %\njob 1 on /dev/a: OK\n");

    std::ostringstream tty;
    ProgressView t(tty, true, {"/dev/a", "/dev/b"});
    t.set(0, "FW 10 %", false);
    t.draw(true);
    t.set(0, "FW 20 %", true);
    t.draw(true);
    // The second drawing first goes up two lines (ESC[2A) to overwrite the first, and ESC[K clears
    // what a longer old text would leave. The port without a text is drawn too, so the number of
    // lines to go up stays the same.
    EXPECT_EQ(tty.str(), "\r/dev/a: FW 10 %\x1b[K\n\r/dev/b: \x1b[K\n\x1b[2A\r/dev/a: FW 20 %\x1b[K\n\r/dev/b: \x1b[K\n");
}

} // namespace
