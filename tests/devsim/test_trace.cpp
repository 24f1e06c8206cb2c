#include "devsim/sim_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim_test;

TEST(Trace, TellsBootRequestsCommandsAnswersFaultsAndIgnoredLines)
{
    std::vector<std::string> lines;
    devsim::SimulatorOptions o;
    o.trace = [&](const std::string& line) { lines.push_back(line); };
    o.answer_faults.drop_every = 3;
    SimFixture f(o);
    f.enter_boot("0001E848"); // 125 kbit/s: missed
    f.enter_boot();
    f.command(write_text(0x8000, "02", bytes_0_to(4)));
    f.command("00000000500000");
    f.command("0000000050000"); // 13 characters
    f.send("HELLO\x01\r\n" + std::string(2000, 'x') + "\r\n");

    const std::vector<std::string> expected = {
        "device: boot request at 125000 bit/s missed, the application runs at 250000 bit/s",
        "device: boot request at 250000 bit/s, bootloader started",
        "bootloader: \"000080000200040108" "0F16" "10\" -> O.K.0000",
        "bootloader: \"00000000500000\" -> BOOT0001 READY000",
        "bootloader: \"0000000050000\" -> ERRCMD00",
        "  (answer dropped)",
        "converter: ignored \"HELLO.\"",
        "converter: ignored a line longer than 1024 characters",
    };
    EXPECT_EQ(lines, expected);
}

TEST(Trace, LongTextsAreCutAndUnprintableBytesShownAsDots)
{
    EXPECT_EQ(devsim::printable_excerpt(std::string(61, 'A')), "\"" + std::string(60, 'A') + "\"... (61 characters)");
    EXPECT_EQ(devsim::printable_excerpt(std::string("a\0\x7F\xFFz", 5)), "\"a...z\"");
}

} // namespace
