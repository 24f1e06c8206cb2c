// A project recovered from a device: the configurator compiles a project, the
// update tool writes it into the simulated device and reads it back with
// --read-config, and import-bank turns what was read into a new project that
// compiles to the very same bytes.
#include <gtest/gtest.h>

#include "auto_run_support.h"
#include "configurator/generators/project_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs a program to its end, waiting up to 180 s, and returns its exit status. The text in out is
// replaced, not added to, so after several runs it holds the last one's output.
int run(const std::vector<std::string>& argv, std::string* out = nullptr)
{
    ChildProcess child(argv);
    const int status = child.wait_exit(180s);
    if (out) *out = child.output();
    return status;
}

TEST(ConfigRoundTrip, WriteReadImportCompileGivesTheSameImage)
{
    const std::string configurator = e2e::bin("Orchestor_NMEA2000_DOZODEZEZarar");
    if (!fs::exists(configurator)) GTEST_SKIP() << "the configurator is not built (windows off)";
    TempDir dir;
    ProjectFolder source;
    source.par_gen({{"NMEA2000_BAUDRATE", "4"}, {"NMEA2000_TIMEOUT", "9"}, {"NMEA2000_PEER_TO_PEER", "1"},
                    {"NMEA2000_ID_DEV", "17"}, {"PROFIBUS_SLAVE_ID_DEV", "42"}, {"PROFIBUS_SLAVE_MODULE", "1"}});
    source.receive({rx_row("127250", "1"), rx_row("129029", "3", "N", "Y", "0", "43", "Y", "Y", "1000"),
                    rx_row("126996", "7", "Y", "N", "2", "60")});
    source.transmit({tx_row("2", "127245", "0", "N", "Y", "Y", "100"), tx_row("6", "59904", "1", "Y")});
    const fs::path bank = dir / "bank.bin";
    ASSERT_EQ(run({configurator, "bank", source.path().string(), bank.string()}), 0);
    const std::string original = slurp(bank);
    // The later comparisons are made against this whole image, so its fixed size is settled before
    // anything is written to the device.
    ASSERT_EQ(original.size(), 4096u);

    const fs::path firmware = dir / "MASTER" / "sim40918.sim";
    fs::create_directories(firmware.parent_path());
    spit(firmware, e2e::pattern_bytes(1000, 3));
    DevsimProcess sim(dir.path(), {});
    std::string out;
    ASSERT_EQ(run({e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "8", "NO", "NO", "PW", "NO",
                   firmware.string(), bank.string(), "--fast"},
                  &out),
              0)
        << out;
    // A second process does the reading, so the bytes can only come from the simulated device and
    // not from what the writing run still had in memory.
    const fs::path read = dir / "read.bin";
    ASSERT_EQ(run({e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string(), "8", "--read-config",
                   read.string(), "--fast"},
                  &out),
              0)
        << out;
    ASSERT_EQ(sim.stop(), 0);
    // The sizes must match as well: a worker's block read of 4096 bytes brings back 4160, so the
    // file must not contain the extra block. A difference ends the test here, since importing a
    // wrong image would prove nothing about the import.
    ASSERT_EQ(slurp(read), original) << "what the device holds";

    const fs::path workspace = dir / "workspace";
    ASSERT_EQ(run({configurator, "import-bank", read.string(), workspace.string(), "Recovered"}, &out), 0) << out;
    const fs::path recovered = workspace / "PROJECTS" / "Recovered";
    ASSERT_TRUE(fs::is_directory(recovered / "bin"));
    const fs::path again = dir / "again.bin";
    ASSERT_EQ(run({configurator, "bank", recovered.string(), again.string()}), 0);
    // Compared inside EXPECT_TRUE, so that a failure prints the sentence and not two binary images
    // of 4096 bytes.
    EXPECT_TRUE(slurp(again) == original) << "the recovered project compiles to the image read from the device";
}

TEST(ConfigRoundTrip, ADamagedImageIsRefusedUnlessForced)
{
    const std::string configurator = e2e::bin("Orchestor_NMEA2000_DOZODEZEZarar");
    if (!fs::exists(configurator)) GTEST_SKIP() << "the configurator is not built (windows off)";
    TempDir dir;
    ProjectFolder source;
    source.par_gen({{"PROFIBUS_SLAVE_MODULE", "0"}});
    source.receive({rx_row("127250", "1")});
    const fs::path bank = dir / "bank.bin";
    ASSERT_EQ(run({configurator, "bank", source.path().string(), bank.string()}), 0);
    std::string image = slurp(bank);
    // This works only while the compiled byte is something other than 5; otherwise the image would
    // stay intact and the import would rightly succeed.
    image[2300] = 5; // a parameter byte: the checksum no longer holds
    spit(bank, image);
    const fs::path workspace = dir / "ws";
    std::string out;
    EXPECT_EQ(run({configurator, "import-bank", bank.string(), workspace.string(), "Broken"}, &out), 1);
    // The refusal must come before the project folder is made. The forced run below uses the same
    // name, so the folder it is checked for can only be its own.
    EXPECT_FALSE(fs::exists(workspace / "PROJECTS" / "Broken"));
    // The same damaged file and the same arguments: the added flag alone turns exit status 1 into
    // 0.
    EXPECT_EQ(run({configurator, "import-bank", bank.string(), workspace.string(), "Broken", "--force"}, &out), 0);
    // A status of 0 is not enough: the project's parameter file must really have been written.
    EXPECT_TRUE(fs::exists(workspace / "PROJECTS" / "Broken" / "ParGen.xml"));
}

} // namespace
