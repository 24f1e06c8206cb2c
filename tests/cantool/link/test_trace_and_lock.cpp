#include "cantool/link/port_lock.h"
#include "cantool/link/serial_port.h"
#include "cantool/link/trace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>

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
    const std::string text = slurp(dir / "t.txt");
    const std::regex line(R"(\d{6}\.\d{6} [<>=] [^\n]*\n)");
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
