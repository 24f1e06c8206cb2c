// The update tool run without a window against the simulated device: its
// printed status lines, its exit status and what lands in the device.
#include "auto_run_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Deliberately checked beyond its end as well: the simulator dumps a 1000-byte image as 1024 bytes
// in the worker tests, the last 24 of them zero.
constexpr std::size_t kFirmwareSize = 1000;

// One row of the table below. Rows are filled by position, so a new field belongs at the end; one
// put in the middle would shift the values of the existing rows.
struct Case {
    const char* name;
    std::vector<std::string> devsim;     // simulator options
    std::vector<std::string> items;      // the tool's items 1–6; 7 and 8 added by the fixture
    bool firmware_present = true;
    bool project_present = true;
    // Searched for with a newline added, so "FIRMWARE : OK" does not match a line that goes on
    // after OK. A longer line that ends in the text would still match.
    std::vector<std::string> lines;      // lines the tool must print
    std::vector<std::string> absent;     // lines it must not print
    // Statuses used in the table: 0 done, 2 device not found, 3 protection, 4 image file missing,
    // 6 read-back differs.
    int exit = 0;
    // How many times the device must have been told to start its application. It is 0 after a
    // firmware-only run and can be 1 after a failed one, as when protection is refused.
    int go_to_app = 0;
    bool firmware_in_device = false;
    bool config_in_device = false;
    // A row that gives its own list replaces this default, so it has to repeat "--fast" to keep
    // the short timing.
    std::vector<std::string> options = {"--fast"};
    bool check_memory = true;            // off where the simulator spoils a byte on purpose
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be shown
// as a dump of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Compares large binary texts without printing them.
::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected) return ::testing::AssertionSuccess();
    // Stops at the end of the shorter text, so when one is the start of the other the reported
    // offset is the shorter size: 1000 against 1024 equal bytes gives 1000.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at;
}

class AutoNoWindow : public ::testing::TestWithParam<Case> {
protected:
    TempDir dir;
    fs::path firmware = dir / "MASTER" / "sim40918.sim";
    fs::path bank = dir / "PROJECTS" / "P1" / "bin" / "bank.bin";
    std::string firmware_bytes = e2e::pattern_bytes(kFirmwareSize, 7);
    // Fills the simulator's 4096-byte configuration dump completely, so that dump can be compared
    // whole, without cutting it to the image size.
    std::string bank_bytes = e2e::pattern_bytes(4096, 11);
};

TEST_P(AutoNoWindow, LinesExitStatusAndDevice)
{
    const Case& c = GetParam();
    // Both folders are made even when a case leaves its file out: counting the read-back files at
    // the end iterates over them, and that throws for a folder that does not exist.
    fs::create_directories(firmware.parent_path());
    fs::create_directories(bank.parent_path());
    if (c.firmware_present) spit(firmware, firmware_bytes);
    if (c.project_present) spit(bank, bank_bytes);

    DevsimProcess sim(dir.path(), c.devsim);
    std::vector<std::string> argv = {e2e::bin("CAN_40918_Update"), "--no-window", sim.link().string()};
    argv.insert(argv.end(), c.items.begin(), c.items.end());
    // "master" in lower case: the tool finds MASTER whatever its case.
    argv.push_back((dir / "master" / "sim40918.sim").string());
    argv.push_back(bank.string());
    argv.insert(argv.end(), c.options.begin(), c.options.end());

    ChildProcess tool(argv);
    const int status = tool.wait_exit(180s);
    // The tool has ended by now; stopping the simulator next settles its counters and dumps before
    // they are compared.
    ASSERT_EQ(sim.stop(), 0);
    const std::string& out = tool.output();
    EXPECT_EQ(status, c.exit) << out;
    for (const auto& line : c.lines) EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
    for (const auto& line : c.absent) EXPECT_EQ(out.find(line + "\n"), std::string::npos) << line << "\n" << out;

    const auto counters = sim.counters();
    EXPECT_EQ(counters.at("go_to_app"), c.go_to_app);

    // Read-back files never stay behind, whatever the outcome.
    EXPECT_EQ(e2e::read_back_files(firmware.parent_path()), 0);
    EXPECT_EQ(e2e::read_back_files(bank.parent_path()), 0);

    // With a byte spoiled on purpose the memory matches neither the image nor the untouched state,
    // so only the lines, status, counter and leftover files count for such a row.
    if (!c.check_memory) return;
    const std::string fw = sim.dumped("firmware.bin");
    if (c.firmware_in_device) {
        // Must end the test on failure: `substr` below throws when its start lies beyond the end
        // of the text.
        ASSERT_GE(fw.size(), kFirmwareSize);
        EXPECT_TRUE(same_bytes(fw.substr(0, kFirmwareSize), firmware_bytes));
        EXPECT_TRUE(same_bytes(fw.substr(kFirmwareSize), std::string(fw.size() - kFirmwareSize, '\0')));
        // The record is three little-endian words: start address, address just past the image, and
        // sum of its bytes. For 1000 bytes from 0x8000 the second is 0x83E8, stored as E8 83 00
        // 00. Zero padding after the image would not change the sum.
        const std::string record = sim.dumped("fw_record.bin");
        ASSERT_EQ(record.size(), 12u);
        EXPECT_EQ(e2e::le32(record, 0), 0x8000u);
        EXPECT_EQ(e2e::le32(record, 4), 0x8000u + kFirmwareSize);
        EXPECT_EQ(e2e::le32(record, 8), e2e::byte_sum(firmware_bytes));
    } else {
        // Untouched firmware gives an empty dump, whereas untouched configuration below gives 4096
        // bytes of 0xFF.
        EXPECT_TRUE(fw.empty());
    }
    const std::string config = sim.dumped("config.bin");
    EXPECT_TRUE(same_bytes(config, c.config_in_device ? bank_bytes : std::string(4096, '\xFF')));

}

// After the two line lists each row gives exit status, application starts, firmware written and
// configuration written. Rows without --baud-index use item "8", where the simulator answers by
// default. The corrupt address is hexadecimal: 8010 is byte 0x10 of the firmware, which starts at
// 0x8000. The closing lambda turns the row name into the test name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, AutoNoWindow,
    ::testing::Values(
        Case{"EverythingWithSearch", {"--baud-index", "7"}, {"0", "FW", "FR", "PW", "PR"}, true, true,
             {"INIT : OK", "FIRMWARE : Write in Progress...", "FIRMWARE : Read in Progress...", "FIRMWARE : OK",
              "PROJECT : Write in Progress...", "PROJECT : Read in Progress...", "PROJECT : OK"},
             {}, 0, 1, true, true},
        Case{"FirmwareOnlyLowerCase", {}, {"8", "fw", "no", "no", "no"}, true, true,
             {"INIT : OK", "FIRMWARE : OK", "PROJECT : Not Used"}, {"FIRMWARE : Read in Progress..."}, 0, 0,
             true, false},
        Case{"ReadBackDroppedWithoutWrite", {}, {"8", "NO", "FR", "PW", "NO"}, true, true,
             {"FIRMWARE : Not Used", "PROJECT : OK"}, {"PROJECT : Read in Progress..."}, 0, 1, false, true},
        // A file to write that cannot be read ends the run before the port opens: nothing is sent.
        Case{"FirmwareFileMissing", {}, {"8", "FW", "FR", "PW", "PR"}, false, true,
             {"FIRMWARE : File Firmware not found"}, {"INIT : OK", "PROJECT : Write in Progress..."}, 4, 0,
             false, false},
        Case{"ProjectFileMissing", {}, {"8", "FW", "NO", "PW", "PR"}, true, false,
             {"PROJECT : File Project not found"}, {"INIT : OK", "FIRMWARE : Write in Progress..."}, 4, 0, false,
             false},
        Case{"ProtectionRefused", {"--protection", "12345678"}, {"8", "FW", "FR", "PW", "PR"}, true, true,
             {"INIT : PROTECTION", "FIRMWARE : PROTECTION", "PROJECT : PROTECTION",
              "Device told to start its application"},
             {"INIT : OK"}, 3, 1, false, false},
        Case{"ProtectionKeyAccepted", {"--protection", "1234ABCD"}, {"8", "NO", "NO", "PW", "NO"}, true, true,
             {"INIT : OK", "PROJECT : OK"}, {}, 0, 1, false, true,
             {"--fast", "--protection-key", "0x1234ABCD"}},
        Case{"NoDevice", {"--no-device"}, {"0", "FW", "FR", "PW", "PR"}, true, true,
             {"INIT : Device Not Found", "FIRMWARE : PROTECTION", "PROJECT : PROTECTION"}, {}, 2, 0, false, false},
        Case{"BaudNotNumberIsNotFound", {}, {"x", "FW", "NO", "NO", "NO"}, true, true,
             {"INIT : Device Not Found"}, {}, 2, 0, false, false},
        // Blocks were written: the device stays in its bootloader instead of
        // starting an application that does not match the file.
        Case{"FirmwareReadBackDiffers", {"--corrupt-byte", "8010"}, {"8", "FW", "FR", "PW", "PR"}, true, true,
             {"FIRMWARE : Read in Progress...", "FIRMWARE : Error After Read"}, {"PROJECT : Write in Progress..."},
             6, 0, false, false, {"--fast"}, false},
        Case{"ProjectReadBackDiffers", {"--corrupt-byte", "67900"}, {"8", "NO", "NO", "PW", "PR"}, true, true,
             {"PROJECT : Error After Read"}, {}, 6, 0, false, false, {"--fast"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Same road at the product's own pacing (no --fast): firmware and
// configuration at one bit rate.
TEST(AutoNoWindowPacing, LinePaceTimingWritesBothImages)
{
    TempDir dir;
    // The firmware is kept to 200 bytes because nothing shortens the pauses here; the wait below
    // is also longer than in the table tests.
    const std::string fw = e2e::pattern_bytes(200, 3), cfg = e2e::pattern_bytes(4096, 5);
    fs::create_directories(dir / "MASTER");
    spit(dir / "MASTER" / "sim40918.sim", fw);
    spit(dir / "bank.bin", cfg);
    DevsimProcess sim(dir.path(), {});
    // --no-window comes last here and first in the table tests, so both positions are exercised.
    ChildProcess tool({e2e::bin("CAN_40918_Update"), sim.link().string(), "8", "FW", "FR", "PW", "NO",
                     (dir / "MASTER" / "sim40918.sim").string(), (dir / "bank.bin").string(), "--no-window"});
    const int status = tool.wait_exit(300s);
    ASSERT_EQ(sim.stop(), 0);
    EXPECT_EQ(status, 0) << tool.output();
    EXPECT_NE(tool.output().find("FIRMWARE : OK\n"), std::string::npos) << tool.output();
    EXPECT_NE(tool.output().find("PROJECT : OK\n"), std::string::npos) << tool.output();
    // Cut to the image size because the firmware dump may carry padding; the configuration dump
    // has exactly the image's size.
    EXPECT_TRUE(same_bytes(sim.dumped("firmware.bin").substr(0, fw.size()), fw));
    EXPECT_TRUE(same_bytes(sim.dumped("config.bin"), cfg));
    EXPECT_EQ(sim.counters().at("go_to_app"), 1);
}

TEST(AutoNoWindowCommandLine, HelpUsageAndNothingToDo)
{
    ChildProcess help({e2e::bin("CAN_40918_Update"), "--help"});
    EXPECT_EQ(help.wait_exit(30s), 0);
    EXPECT_NE(help.output().find("--no-window"), std::string::npos);
    EXPECT_NE(help.output().find("device not found"), std::string::npos);

    // COM3 need not exist: status 64 shows that the command line itself was turned down, not the
    // port.
    ChildProcess bad({e2e::bin("CAN_40918_Update"), "--no-window", "--timing-nonsense=3", "COM3", "8", "FW"});
    EXPECT_EQ(bad.wait_exit(30s), 64);

    // A read-back without its write is dropped, as the table shows, so with both writes set to NO
    // no work remains and the run counts as a usage error.
    ChildProcess idle({e2e::bin("CAN_40918_Update"), "--no-window", "COM3", "8", "NO", "FR", "NO", "PR"});
    EXPECT_EQ(idle.wait_exit(30s), 64);
}

TEST(AutoNoWindowCommandLine, VersionIsOneLineOfNameAndNumber)
{
    const struct {
        const char* program;
        std::string start;
    } cases[] = {{"CAN_40918_Update", "CAN_40918_Update 1.001"}, {"devsim", "devsim 1."}};
    for (const auto& c : cases) {
        // Anywhere among the items, and without a display: nothing else runs.
        ChildProcess version({e2e::bin(c.program), "--version"});
        EXPECT_EQ(version.wait_exit(30s), 0) << c.program;
        const std::string out = version.output();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. It also catches empty output, for which the newline check below would hold,
        // both sides then being the largest size value.
        EXPECT_EQ(out.rfind(c.start, 0), 0u) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    }
}

} // namespace

#include "cantool/boot/command/headless_run.h"

namespace {

// The sequence in this process (so the thread checker sees the window-side
// waits and the worker together), the simulator as a separate process.
TEST(TsanAutoSequence, InProcessRunWritesBothImages)
{
    TempDir dir;
    const std::string fw = e2e::pattern_bytes(130, 41), cfg = e2e::pattern_bytes(4096, 42);
    spit(dir / "fw.sim", fw);
    spit(dir / "bank.bin", cfg);
    DevsimProcess sim(dir.path(), {});
    // Neither the program name nor --no-window is passed: the list starts at the port, and the
    // call below picks the windowless run itself.
    const auto cl = read_command_line({sim.link().string(), "8", "FW", "FR", "PW", "PR", (dir / "fw.sim").string(),
                                       (dir / "bank.bin").string(), "--fast"});
    // Separate streams, so the test can require that a successful run writes nothing at all to the
    // error stream.
    std::ostringstream out, err;
    EXPECT_EQ(run_without_window(cl, out, err), 0) << out.str() << err.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    ASSERT_EQ(sim.stop(), 0);
    EXPECT_EQ(sim.dumped("firmware.bin").substr(0, fw.size()), fw);
    // Compared inside EXPECT_TRUE so that a failure does not print 4096 binary bytes.
    EXPECT_TRUE(sim.dumped("config.bin") == cfg);
    // Both images lie directly in this folder, so one count covers the read-back files of firmware
    // and configuration.
    EXPECT_EQ(e2e::read_back_files(dir.path()), 0);
}

} // namespace
