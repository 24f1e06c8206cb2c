/*
 * Checks two helpers of the serial link: the trace file that records what was sent, received and
 * noted, and the lock file that tells other programs a port is taken. The trace is written and
 * then read back as text. The lock tests put a lock file with a chosen process number in the
 * system's lock folder, call PortLock::take for the same device and look at the error or at what
 * is left of the file.
 */
#include "cantool/link/port_lock.h"
#include "cantool/link/serial_port.h"
#include "cantool/link/trace.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace {

TEST(FrameTrace, StampsEveryEntryAndKeepsItOnOneLine)
{
    TempDir dir;
    std::string why;
    {
        auto trace = Trace::open((dir / "t.txt").string(), why);
        ASSERT_TRUE(trace) << why;
        trace->sent("SEND_PACKET=220559FE3030303030303030");
        trace->received("PR=220559FF 2E4B2E4F30303030\r\n");
        trace->note("end: done");
    }
    // The block above has ended the trace's life, so the file is read after its writer is gone.
    const std::string text = slurp(dir / "t.txt");
    const std::regex line(R"(\d{6}\.\d{6} [<>=] [^\n]*\n)");
    // Removes each line of the right form: six digits, a dot, six digits, one mark, then text up
    // to the newline. Whatever remains, such as half of an entry split by a raw line break, fails
    // the test.
    EXPECT_EQ(std::regex_replace(text, line, ""), "") << text;
    EXPECT_NE(text.find("> SEND_PACKET=220559FE3030303030303030\n"), std::string::npos);
    EXPECT_NE(text.find("< PR=220559FF 2E4B2E4F30303030\\r\\n\n"), std::string::npos);
    EXPECT_NE(text.find("= end: done\n"), std::string::npos);
}

TEST(FrameTrace, AFileThatCannotBeWrittenIsSaidAtOnce)
{
    TempDir dir;
    std::string why;
    EXPECT_FALSE(Trace::open((dir / "no" / "such" / "t.txt").string(), why));
    EXPECT_NE(why.find("t.txt"), std::string::npos) << why;
    EXPECT_FALSE(Trace::open(dir.path().string(), why)); // a folder
}

TEST(PortLockFile, NamedAfterTheDeviceAsSerialProgramsNameIt)
{
    EXPECT_EQ(PortLock::file_name("/dev/ttyUSB0"), "LCK..ttyUSB0");
    EXPECT_EQ(PortLock::file_name("/dev/pts/3"), "LCK..pts_3");
    EXPECT_EQ(PortLock::file_name("/tmp/x/link"), "LCK..tmp_x_link");
}

} // namespace

namespace {

// A lock file in the system's lock folder for a device made up for the test.
class LockFileOfAnother : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"/run/lock", "/var/lock"})
            if (::access(folder, W_OK | X_OK) == 0) {
                folder_ = folder;
                break;
            }
        // Skipping here leaves file_ empty, which tells TearDown that there is nothing to remove.
        if (folder_.empty()) GTEST_SKIP() << "no lock folder can be written here";
        spit(dir.path() / "port", "");
        // The path is resolved first, so that file_ is named after the same real path that the
        // tests hand to PortLock::take.
        device_ = std::filesystem::canonical(dir.path() / "port").string();
        file_ = folder_ + "/" + PortLock::file_name(device_);
    }
    void TearDown() override
    {
        if (!file_.empty()) std::filesystem::remove(file_);
    }
    void lock_with(long pid)
    {
        std::ofstream(file_) << "      " << pid << "\n";
    }

    TempDir dir;
    std::string folder_, device_, file_;
};

TEST_F(LockFileOfAnother, ALiveProgramThatHoldsThePortIsNamed)
{
    ChildProcess other({"/bin/sleep", "30"});
    // Until the child has become the program it starts, it is still us.
    const std::string comm = "/proc/" + std::to_string(other.pid()) + "/comm";
    // Waits at most 400 times 5 ms, 2 s, for the name to change; the error checked below must say
    // sleep.
    for (int i = 0; i < 400 && slurp(comm) != "sleep\n"; ++i) ::usleep(5000);
    lock_with(other.pid());
    try {
        PortLock::take(device_);
        FAIL() << "the lock was taken from a running program";
    } catch (const LinkError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("port in use"), std::string::npos) << what;
        EXPECT_NE(what.find("\"sleep\""), std::string::npos) << what;
        EXPECT_NE(what.find(std::to_string(other.pid())), std::string::npos) << what;
        EXPECT_EQ(e.code(), EBUSY);
    }
    // A refused take must leave the other program's lock in place.
    EXPECT_TRUE(std::filesystem::exists(file_));
}

TEST_F(LockFileOfAnother, OurOwnNumberInALeftLockIsStale)
{
    // The number is that of a running process, yet it cannot be another program's, so take must
    // replace the lock instead of refusing the port.
    lock_with(static_cast<long>(::getpid()));
    auto lock = PortLock::take(device_);
    ASSERT_TRUE(lock);
    // Letting go of the lock object removes the file.
    lock.reset();
    EXPECT_FALSE(std::filesystem::exists(file_));
}

} // namespace
