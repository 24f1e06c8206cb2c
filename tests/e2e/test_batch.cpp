// --batch: several simulated devices at once, each devsim on its own
// terminal, faults in some; each device's memory against its record.
#include "auto_run_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// sha256sum's digest of a file: a check made apart from the tool's own.
std::string sha256sum(const fs::path& file)
{
    const ChildRun r = run_child({"/usr/bin/sha256sum", file.string()}, 30s);
    return r.out.substr(0, 64);
}

json results_of(const fs::path& file)
{
    return json::parse(slurp(file));
}

class Batch : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "images");
        spit(dir / "images" / "fw.sim", fw);
        spit(dir / "images" / "bank.bin", cfg);
        spit(dir / "images" / "bank2.bin", cfg2);
    }
    DevsimProcess& device(const std::string& name, std::vector<std::string> faults)
    {
        fs::create_directories(dir / name);
        sims.push_back(std::make_unique<DevsimProcess>(dir / name, std::move(faults)));
        return *sims.back();
    }
    static json job(const DevsimProcess& d, std::vector<std::string> steps, std::string cfg_file = "images/bank.bin")
    {
        return {{"port", d.link().string()}, {"bitrate", 8}, {"steps", steps}, {"firmware", "images/fw.sim"},
                {"configuration", cfg_file}};
    }

    TempDir dir;
    std::string fw = e2e::pattern_bytes(130, 31), cfg = e2e::pattern_bytes(100, 32), cfg2 = e2e::pattern_bytes(90, 33);
    std::vector<std::unique_ptr<DevsimProcess>> sims;
};

TEST_F(Batch, DevicesInParallelWithFaultsEachRecordTrueToItsDevice)
{
    DevsimProcess& clean = device("clean", {"--mac", "00000000A001"});
    DevsimProcess& noisy = device("noisy", {"--mac", "00000000A002", "--drop-answer", "5", "--corrupt-answer", "9"});
    DevsimProcess& vanishing = device("vanishing", {"--close-after", "8"});
    DevsimProcess& spoiling = device("spoiling", {"--corrupt-byte", "8010"});
    json jobs = json::array({job(clean, {"FW", "FR"}), job(noisy, {"FW", "FR", "PW", "PR"}),
                             job(vanishing, {"FW", "FR", "PW", "PR"}), job(spoiling, {"FW", "FR", "PW", "PR"}),
                             // The same port again, after its first job: the configuration.
                             job(clean, {"PW", "PR"}, "images/bank2.bin")});
    jobs[1]["options"] = {"--pace", "adaptive"};
    spit(dir / "manifest.json", json{{"jobs", jobs}}.dump());

    const ChildRun run = run_child({e2e::bin("CAN_40918_Update"), "--batch", (dir / "manifest.json").string(),
                                    "--results", (dir / "out.json").string(), "--fast"},
                                   180s);
    for (auto& s : sims) s->stop();
    EXPECT_EQ(run.exit_code, 11) << run.out << run.err; // some jobs failed
    // Not a terminal: plain lines, then the table.
    EXPECT_NE(run.out.find("job 1 on " + clean.link().string() + ": OK"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("job 3 on " + vanishing.link().string() + ": failed, exit 7"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 of 5 jobs did not end OK"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\x1b["), std::string::npos);

    const json r = results_of(dir / "out.json")["jobs"];
    ASSERT_EQ(r.size(), 5u);
    for (std::size_t k = 0; k < r.size(); ++k) {
        EXPECT_EQ(r[k]["port"], jobs[k]["port"]);
        for (const auto& image : r[k]["images"]) EXPECT_EQ(image["sha256"], sha256sum(image["path"].get<std::string>()));
    }
    const json all_ok = {{"FW", "ok"}, {"FR", "ok"}, {"PW", "ok"}, {"PR", "ok"}};

    // The clean device holds the firmware of its first job and the configuration of its second.
    EXPECT_EQ(r[0]["exit"], 0);
    EXPECT_EQ(r[0]["steps"], json({{"FW", "ok"}, {"FR", "ok"}}));
    EXPECT_EQ(r[0]["mac"], "00:00:00:00:A0:01");
    EXPECT_EQ(r[0]["device"], "waiting in its bootloader"); // a firmware alone: not told to start its application
    EXPECT_EQ(r[4]["device"], "running its application");
    EXPECT_EQ(r[4]["exit"], 0);
    EXPECT_EQ(r[4]["steps"], json({{"PW", "ok"}, {"PR", "ok"}}));
    EXPECT_EQ(clean.dumped("firmware.bin").substr(0, fw.size()), fw);
    EXPECT_EQ(clean.dumped("config.bin").substr(0, cfg2.size()), cfg2);
    EXPECT_EQ(r[4]["mac"], "00:00:00:00:A0:01");

    // Lost and spoiled answers cost retries, never a byte.
    EXPECT_EQ(r[1]["exit"], 0);
    EXPECT_EQ(r[1]["steps"], all_ok);
    EXPECT_GE(r[1]["retries"].get<int>(), 2);
    EXPECT_EQ(r[1]["mac"], "00:00:00:00:A0:02");
    EXPECT_EQ(noisy.dumped("firmware.bin").substr(0, fw.size()), fw);
    EXPECT_EQ(noisy.dumped("config.bin").substr(0, cfg.size()), cfg);

    // The port went away during the firmware's read-back: that job failed, no other.
    EXPECT_EQ(r[2]["exit"], 7);
    EXPECT_EQ(r[2]["steps"], json({{"FW", "ok"}, {"FR", "failed"}, {"PW", "skipped"}, {"PR", "skipped"}}));
    EXPECT_EQ(vanishing.dumped("firmware.bin").substr(0, fw.size()), fw); // written before the line died
    EXPECT_EQ(vanishing.dumped("config.bin"), std::string(4096, '\xFF'));

    // A byte the device spoils: the read-back differs, the configuration is not written.
    EXPECT_EQ(r[3]["exit"], 6);
    EXPECT_EQ(r[3]["steps"], json({{"FW", "ok"}, {"FR", "differs"}, {"PW", "skipped"}, {"PR", "skipped"}}));
    EXPECT_EQ(r[3]["device"], "waiting in its bootloader");
    const std::string spoiled = spoiling.dumped("firmware.bin");
    EXPECT_EQ(static_cast<unsigned char>(spoiled.at(0x10)), static_cast<unsigned char>(~fw.at(0x10)));
    EXPECT_EQ(spoiling.dumped("config.bin"), std::string(4096, '\xFF'));

    // The CSV beside: a header and one row a job.
    const std::string csv = slurp(dir / "out.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);
    EXPECT_EQ(csv.rfind("port,mac,", 0), 0u);
}

TEST_F(Batch, ABadManifestStartsNothing)
{
    DevsimProcess& d = device("d", {});
    json jobs = json::array({job(d, {"FW"}), job(d, {"PW"}, "images/missing.bin")});
    spit(dir / "manifest.json", json{{"jobs", jobs}}.dump());
    const ChildRun run = run_child({e2e::bin("CAN_40918_Update"), "--batch", (dir / "manifest.json").string()}, 60s);
    d.stop();
    EXPECT_EQ(run.exit_code, 64);
    EXPECT_NE(run.err.find((dir / "manifest.json").string() + ": jobs[1].configuration: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("missing.bin"), std::string::npos) << run.err;
    EXPECT_EQ(d.counters().at("setup_lines"), 0);
}

// Ctrl+C: every running job ends after its current block, each device stays in
// its bootloader and is said to; the job that waited for its port never starts.
TEST_F(Batch, AStopEndsEveryJobAfterItsBlockAndSaysEachDevice)
{
    spit(dir / "images" / "fw.sim", e2e::pattern_bytes(60000, 5));
    DevsimProcess& a = device("a", {"--delay-ms", "3"});
    DevsimProcess& b = device("b", {"--delay-ms", "3"});
    json jobs = json::array({job(a, {"FW", "FR"}), job(b, {"FW", "FR"}), job(a, {"PW"})});
    spit(dir / "manifest.json", json{{"jobs", jobs}}.dump());

    ChildProcess batch({e2e::bin("CAN_40918_Update"), "--batch", (dir / "manifest.json").string(), "--results",
                        (dir / "out.json").string(), "--fast"},
                       {ChildProcess::Errors::Capture, true, {}});
    // Both ports writing: then the stop.
    ASSERT_TRUE(batch.wait_for_text(a.link().string() + ": job 1: FW", 60s)) << batch.output();
    ASSERT_TRUE(batch.wait_for_text(b.link().string() + ": job 2: FW", 60s)) << batch.output();
    batch.signal(SIGINT);
    EXPECT_EQ(batch.wait_exit(60s), 11) << batch.output() << batch.errors();
    for (auto& s : sims) s->stop();

    const std::string& out = batch.output();
    EXPECT_NE(out.find("Stop requested"), std::string::npos) << out;
    for (const DevsimProcess* d : {&a, &b}) {
        EXPECT_NE(out.find(d->link().string() + ": stopped, exit 5; the device: waiting in its bootloader"),
                  std::string::npos)
            << out;
        EXPECT_EQ(d->counters().at("go_to_app"), 0);
    }
    const json r = results_of(dir / "out.json")["jobs"];
    for (int k : {0, 1}) {
        EXPECT_EQ(r[k]["steps"]["FW"], "stopped") << r[k];
        EXPECT_EQ(r[k]["device"], "waiting in its bootloader") << r[k];
    }
    EXPECT_TRUE(r[2]["exit"].is_null());
    EXPECT_EQ(r[2]["steps"]["PW"], "not run");
    EXPECT_EQ(r[2]["note"], "not started: the batch was stopped");
}

} // namespace
