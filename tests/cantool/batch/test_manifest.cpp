/*
 * Checks that a batch manifest is read into jobs, or refused with messages that name the place of
 * the fault. Each test writes a manifest into a temporary folder beside a few small images and
 * reads it back from disk, so paths are resolved against real files. The good manifest is followed
 * as far as the command line built for each job. The bad ones are rows of a table, each with a
 * part of the message it must give. The last tests cover a path that is not a readable manifest,
 * and two jobs that may share a port.
 */
#include "cantool/batch/manifest.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest makes a new fixture object for each test, so every test starts with its own dir and
// with the images SetUp writes into it.
class Manifests : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "MASTER");
        // The names are partly in capitals so that a manifest can spell them in another case.
        spit(dir / "MASTER" / "fw.sim", std::string(300, '\x11'));
        spit(dir / "bank.bin", std::string(100, '\x22'));
        spit(dir / "empty.bin", "");
        // The area holds 0x78000 - 0x67800 = 67584 bytes, so 70000 is 2416 too many.
        spit(dir / "huge.bin", std::string(70000, '\x33')); // past the configuration area (0x67800 to 0x78000)
    }
    // Writes the text as m.json next to the images, which is what makes relative image paths
    // resolve. Each call replaces the manifest of the call before.
    ManifestRead read(const std::string& text)
    {
        spit(dir / "m.json", text);
        return read_manifest(dir / "m.json");
    }
    TempDir dir;
};

TEST_F(Manifests, AGoodManifestResolvesImagesFromItsFolderAndBuildsEachJobsCommandLine)
{
    // The raw string is interrupted once to put in an absolute path, so that both relative and
    // absolute image paths are read. The second job gives its steps in reverse order.
    const ManifestRead r = read(R"({"jobs": [
        {"port": "/dev/ttyUSB0", "bitrate": 8, "steps": ["FW", "FR", "PW", "PR"],
         "firmware": "master/FW.SIM", "configuration": "bank.bin", "options": ["--pace", "adaptive"]},
        {"port": "/dev/ttyUSB1", "bitrate": 0, "steps": ["PR", "PW"], "configuration": ")" +
                                    (dir / "bank.bin").string() + R"("},
        {"port": "slcan:/dev/ttyACM0", "bitrate": 0, "steps": ["FW"], "firmware": "MASTER/fw.sim"}]})");
    // The streamed part is evaluated only when the assertion fails, so front() is not called on
    // the empty list of a good manifest.
    ASSERT_TRUE(r.ok()) << r.errors.front();
    ASSERT_EQ(r.manifest.jobs.size(), 3u);
    const BatchJob& a = r.manifest.jobs[0];
    EXPECT_EQ(a.firmware, dir / "MASTER" / "fw.sim"); // found whatever its case, from the manifest's folder
    EXPECT_EQ(a.configuration, dir / "bank.bin");
    // The order matters: fixed options, port, bit rate, the four step places, the images, then the
    // options common to the batch and last the job's own.
    EXPECT_EQ(job_arguments(a, {"--fast"}),
              (std::vector<std::string>{"--no-window", "--jsonl", "-", "/dev/ttyUSB0", "8", "FW", "FR", "PW", "PR",
                                        (dir / "MASTER" / "fw.sim").string(), (dir / "bank.bin").string(), "--fast",
                                        "--pace", "adaptive"}));
    const BatchJob& b = r.manifest.jobs[1];
    // Given as PR, PW but held with the write before its read-back.
    EXPECT_EQ(b.steps, (std::vector<RunStep>{RunStep::PW, RunStep::PR}));
    // Place 5 is that of FW, after three fixed arguments, the port and the bit rate. A step not
    // asked for is filled with "NO", so the items behind it keep their places.
    EXPECT_EQ(job_arguments(b, {})[5], "NO");
    EXPECT_NE(a.port_key, b.port_key);
    EXPECT_EQ(r.manifest.jobs[2].port_key, "/dev/ttyACM0"); // the adapter's device, whatever the prefix
}

// Every fault is named with the manifest's path and the field, before anything starts.
TEST_F(Manifests, BadManifestsNameTheFieldAndWhatIsWrong)
{
    // A valid firmware field, put last in a job so that "}]}" can close the text behind it. With
    // it in place, a row's fault is not hidden behind a missing image.
    const std::string fw = R"("firmware": "MASTER/fw.sim")";
    // In the last row "/dev/../dev/x" and "/dev/x" are the same port, so FW in both jobs is a
    // conflict; PW in the second job is not, since the first does not write that area.
    const struct {
        const char* name;
        std::string text;
        // Part of a message, not the whole. It may stand in any of the errors, so a text with more
        // than one fault can still serve as a row.
        std::string expected;
    } table[] = {
        {"not JSON", R"({"jobs": [)", "not JSON"},
        {"not an object", R"([1, 2])", "not a JSON object"},
        {"no jobs", R"({})", "jobs: missing"},
        {"jobs empty", R"({"jobs": []})", "jobs: must be a list"},
        {"unknown top field", R"({"jobs": [], "job": 1})", "job: unknown field"},
        {"job not object", R"({"jobs": ["x"]})", "jobs[0]: must be an object"},
        {"port missing", R"({"jobs": [{"bitrate": 8, "steps": ["FW"], )" + fw + "}]}", "jobs[0].port: missing"},
        {"bitrate missing", R"({"jobs": [{"port": "/dev/x", "steps": ["FW"], )" + fw + "}]}", "jobs[0].bitrate: missing"},
        {"bitrate out of range", R"({"jobs": [{"port": "/dev/x", "bitrate": 12, "steps": ["FW"], )" + fw + "}]}",
         "jobs[0].bitrate: must be the bit-rate index"},
        {"bitrate as text", R"({"jobs": [{"port": "/dev/x", "bitrate": "8", "steps": ["FW"], )" + fw + "}]}",
         "jobs[0].bitrate"},
        {"steps missing", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, )" + fw + "}]}", "jobs[0].steps: missing"},
        {"unknown step", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW", "XX"], )" + fw + "}]}",
         "\"XX\" is not one of"},
        {"read-back alone", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FR"], )" + fw + "}]}",
         "FR reads back a firmware only with FW"},
        {"firmware missing", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW"]}]})",
         "jobs[0].firmware: missing"},
        {"image not there", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["PW"], "configuration": "no.bin"}]})",
         "no.bin: file not found"},
        {"image empty", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["PW"], "configuration": "empty.bin"}]})",
         "jobs[0].configuration: "},
        {"image too large", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["PW"], "configuration": "huge.bin"}]})",
         "huge.bin: "},
        {"unknown job field", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW"], "firmwre": 1, )" + fw + "}]}",
         "jobs[0].firmwre: unknown field"},
        {"options not texts", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW"], "options": [1], )" + fw + "}]}",
         "jobs[0].options: must be a list of texts"},
        {"bad option", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW"], "options": ["--pace", "slow"], )" + fw + "}]}",
         "jobs[0].options: --pace needs"},
        {"option for the batch", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW"], "options": ["--batch=x"], )" + fw + "}]}",
         "--batch cannot be given for one job"},
        {"value alone", R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW"], "options": ["adaptive"], )" + fw + "}]}",
         "a value stands alone"},
        {"unknown adapter", R"({"jobs": [{"port": "can:x", "bitrate": 8, "steps": ["FW"], )" + fw + "}]}",
         "jobs[0].port: "},
        {"rate the adapter lacks", R"({"jobs": [{"port": "slcan:/dev/x", "bitrate": 5, "steps": ["FW"], )" + fw + "}]}",
         "jobs[0].bitrate: BAUD 5"},
        {"one port, the same area twice",
         R"({"jobs": [{"port": "/dev/x", "bitrate": 8, "steps": ["FW"], )" + fw +
             R"(}, {"port": "/dev/../dev/x", "bitrate": 0, "steps": ["FW", "PW"], "configuration": "bank.bin", )" + fw + "}]}",
         "jobs[1].steps: FW on port /dev/../dev/x again: jobs[0] writes the same firmware area"},
    };
    for (const auto& row : table) {
        const ManifestRead r = read(row.text);
        // An accepted manifest ends the whole test here, and the row's name tells which one it
        // was.
        ASSERT_FALSE(r.ok()) << row.name;
        std::string all;
        for (const auto& e : r.errors) all += e + "\n";
        EXPECT_NE(all.find(row.expected), std::string::npos) << row.name << ":\n" << all;
        // rfind with position 0 matches only at the very start, so the first message must begin
        // with the manifest's path.
        EXPECT_EQ(all.rfind((dir / "m.json").string() + ": ", 0), 0u) << row.name << ": " << all;
    }
}

TEST_F(Manifests, AManifestThatIsNotThereOrIsAFolder)
{
    // at(0) throws if there is no error, so a path wrongly accepted fails the test instead of
    // reading past the end of the list.
    EXPECT_NE(read_manifest(dir / "none.json").errors.at(0).find("file not found"), std::string::npos);
    EXPECT_NE(read_manifest(dir / "MASTER").errors.at(0).find("not a file"), std::string::npos);
}

// One port, two areas: the jobs run one after the other, which is what the manifest asks.
TEST_F(Manifests, OnePortTwiceForDifferentAreasIsNoConflict)
{
    // The counterpart of the table's last row: the same port alone is no conflict, only the same
    // port together with the same area.
    const ManifestRead r = read(R"({"jobs": [
        {"port": "/dev/x", "bitrate": 8, "steps": ["FW"], "firmware": "MASTER/fw.sim"},
        {"port": "/dev/x", "bitrate": 8, "steps": ["PW"], "configuration": "bank.bin"}]})");
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.errors.front());
}

} // namespace
