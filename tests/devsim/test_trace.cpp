/*
 * Checks the text lines the simulator hands to its trace callback. Each of the first two tests
 * collects the lines in a vector, drives the simulator through boot entry and commands, and
 * compares what was told: once without the wire model, where lines have no time, and once with it,
 * where each starts with the model's time. The last test covers the helper that makes received
 * text printable.
 */
#include "devsim/wire_fixture.h"

#include <regex>

#include <gtest/gtest.h>

namespace {

using namespace devsim_test;

TEST(Trace, TellsBootRequestsCommandsAnswersFaultsAndIgnoredLines)
{
    std::vector<std::string> lines;
    devsim::SimulatorOptions o;
    // The callback keeps a reference to the vector, so lines is declared before the fixture and
    // outlives it.
    o.trace = [&](const std::string& line) { lines.push_back(line); };
    // Answers are counted per command, not per report: the two reports BOOT0001 and READY000 make
    // one answer, so the third is ERRCMD00, and that one is dropped.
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
    // The whole list is compared, so an extra line or a changed order fails as well.
    EXPECT_EQ(lines, expected);
}

TEST(Trace, OnTheWireEachLineTellsTheModelsTimeAndDropsAreTold)
{
    std::vector<std::string> lines;
    devsim::WireOptions w;
    w.serial_bit_rate = 100000000;
    w.tx_queue = 4;
    devsim::SimulatorOptions o = wire_on(w);
    o.trace = [&](const std::string& line) { lines.push_back(line); };
    WireFixture f(o);
    f.enter_boot_wired();
    f.sim.receive(command_lines(write_text(0x8000, "02", bytes_0_to(64))), f.now);
    f.run_until_quiet();
    ASSERT_GE(lines.size(), 2u);
    const std::regex stamped(R"((\d+)\.(\d{6}) s (.*))");
    double last = 0;
    std::vector<std::string> told;
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, stamped)) << line;
        const double t = std::stod(m[1].str() + "." + m[2].str());
        // Equal times are allowed, since several events can fall into one microsecond.
        EXPECT_GE(t, last) << line;
        last = t;
        told.push_back(m[3]);
    }
    EXPECT_EQ(told.front(), "device: boot request at 250000 bit/s, bootloader started");
    // Frames 5 to 19 found the queue of 4 full.
    EXPECT_EQ(told[1], "converter: transmit queue full, frame 22055020 dropped");
    EXPECT_EQ(told.back(), "converter: transmit queue full, frame 220559FE dropped");
    // One line for the boot request and 15 for drops: 19 frames less the 4 that fit.
    EXPECT_EQ(told.size(), 16u);
}

TEST(Trace, LongTextsAreCutAndUnprintableBytesShownAsDots)
{
    EXPECT_EQ(devsim::printable_excerpt(std::string(61, 'A')), "\"" + std::string(60, 'A') + "\"... (61 characters)");
    // The length 5 is given because the text contains a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(devsim::printable_excerpt(std::string("a\0\x7F\xFFz", 5)), "\"a...z\"");
}

} // namespace
