/*
 * Checks the look taken at the two input images before the port is used: which file is reported,
 * for what reason and in what words. A table drives the combined check, and each row builds a
 * fresh folder with a firmware image, a project image and a folder named like an image. The
 * standalone tests pin the wording and the case of a file the system refuses to open.
 */
#include "cantool/boot/command/command_line.h"
#include "cantool/boot/command/input_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

ToolCommandLine line_for(const std::string& fw, const std::string& pw, const fs::path& firm, const fs::path& proj)
{
    return read_command_line({"ttyUSB0", "8", fw, "NO", pw, "NO", firm.string(), proj.string()});
}

struct InputCase {
    const char* name;
    const char* fw;
    const char* pw;
    const char* firmware;   // relative to the folder; "" = absent
    const char* project;
    bool problem;
    // Read only when a problem is expected, as is the reason.
    bool on_firmware;
    const char* why;
};

class InputFiles : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputFiles, AreReadBeforeThePortOpens)
{
    const InputCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "MASTER");
    // It exists but is no regular file, so a check for existence alone would let it pass.
    fs::create_directories(dir / "bin" / "bank.bin.d");
    spit(dir / "MASTER" / "sim40918.sim", "fw");
    spit(dir / "bin" / "bank.bin", std::string(4096, 'x'));
    const auto problem = check_input_files(line_for(c.fw, c.pw, dir / c.firmware, dir / c.project));
    ASSERT_EQ(problem.has_value(), c.problem);
    // Leaves before the empty optional is dereferenced below.
    if (!c.problem) return;
    EXPECT_EQ(problem->firmware, c.on_firmware);
    EXPECT_EQ(problem->why, c.why);
    // The full path, whatever was given.
    EXPECT_TRUE(problem->path.is_absolute());
    EXPECT_NE(problem->text().find((dir / (c.on_firmware ? c.firmware : c.project)).string()), std::string::npos)
        << problem->text();
}

// A file is looked for only when its switch asks for it, so "none" passes beside NO. With both
// missing, the firmware is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Table, InputFiles,
    ::testing::Values(
        InputCase{"BothThere", "FW", "PW", "MASTER/sim40918.sim", "bin/bank.bin", false, false, ""},
        InputCase{"FolderOfAnyCase", "FW", "NO", "master/SIM40918.SIM", "none", false, false, ""},
        InputCase{"FirmwareMissing", "FW", "PW", "MASTER/gone.sim", "bin/bank.bin", true, true, "not found"},
        InputCase{"MissingButNotAsked", "NO", "PW", "MASTER/gone.sim", "bin/bank.bin", false, false, ""},
        InputCase{"ProjectMissing", "FW", "PW", "MASTER/sim40918.sim", "bin/gone.bin", true, false, "not found"},
        InputCase{"FirmwareFirst", "FW", "PW", "MASTER/gone.sim", "bin/gone.bin", true, true, "not found"},
        InputCase{"AFolder", "NO", "PW", "none", "bin/bank.bin.d", true, false, "it is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputFilesAlone, TextsNameThePath)
{
    // "not found" is worked into the sentence, while another reason follows the path.
    EXPECT_EQ((InputFileProblem{true, "/w/MASTER/sim40918.sim", "not found"}).text(),
              "Firmware image not found: /w/MASTER/sim40918.sim");
    EXPECT_EQ((InputFileProblem{false, "/w/bank.bin", "Permission denied"}).text(),
              "Configuration image cannot be read: /w/bank.bin: Permission denied");
}

TEST(InputFilesAlone, UnreadableFileIsNamedWithTheSystemsWords)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    spit(dir / "fw.sim", "x");
    // Taken away after the content is written, as the file could not be opened for writing
    // afterwards.
    fs::permissions(dir / "fw.sim", fs::perms::none);
    const auto problem = check_input_file(dir / "fw.sim", true);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->why, "Permission denied");
}

} // namespace
