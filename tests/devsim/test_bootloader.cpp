/*
 * Drives the simulated bootloader with the lines a converter would receive and checks its answers,
 * counters and memory. Tests on the Bootloader fixture start inside the bootloader, while those
 * that need other options, or a device not yet in boot, build a SimFixture themselves. A command
 * counts as complete when its length frame arrives after its data frames; the simulator then
 * answers with reports that the helpers unpack to eight characters each. The later tests cover how
 * the bootloader is entered and left, and which bit rates each side must use.
 */
#include "devsim/sim_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace devsim_test;

constexpr const char* kAnswerId = "220559FF";

// Being both a gtest fixture and a SimFixture lets the tests use sim, now, send and command
// directly. gtest makes a new object for each test, so memory and counters start fresh, apart from
// the one boot request that SetUp sends.
class Bootloader : public ::testing::Test, public SimFixture {
protected:
    void SetUp() override { enter_boot(); }
};

TEST_F(Bootloader, InBootQueryIsAnsweredWithTwoFramesTheSecondFrom220559FF)
{
    ASSERT_TRUE(sim.device()->in_boot());
    const auto answer = command("00000000500000");
    ASSERT_GE(answer.size(), 2u);
    EXPECT_EQ(answer[1].id, kAnswerId);
    EXPECT_EQ(sim.counters().command_count(0x50), 1u);
    EXPECT_EQ(sim.counters().boot_requests, 1u);
}

TEST_F(Bootloader, BlockWriteAt8040AsTheToolSendsItIsStoredAndAcknowledged)
{
    const std::string text = write_text(0x8040, "02", bytes_0_to(64));
    ASSERT_EQ(text.substr(0, 14), "00008040020040");
    // 14 characters of header, 64 * 2 of data and 2 of check make 144, which is 18 frames of 8
    // with no fill.
    ASSERT_EQ(text.size(), 144u);
    const std::string lines = command_lines(text);
    // 18 data frames 22055000 ... 22055088, then the length frame "14400000".
    EXPECT_NE(lines.find("SEND_PACKET=22055088"), std::string::npos);
    // The last data frame is 22055000 + 8 * 17 = 22055088, so one at 22055090 would mean a frame
    // too many.
    EXPECT_EQ(lines.find("SEND_PACKET=22055090"), std::string::npos);
    // The digits are spelled out rather than built with packed(), so a mistake in that helper
    // would show here. "1440" goes out as 30 34 34 31, last character first.
    EXPECT_NE(lines.find("SEND_PACKET=220559FE303434313030303008\r\n"), std::string::npos);

    const auto answer = reports(send(lines));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].id, kAnswerId);
    EXPECT_NE(answer[0].text.find("O.K."), std::string::npos);
    const auto bytes = bytes_0_to(64);
    EXPECT_EQ(sim.memory().read_range(0x8040, 64), std::string(bytes.begin(), bytes.end()));
    // The bytes just before and just after the block must still be blank.
    EXPECT_EQ(sim.memory().read(0x803F), 0xFF);
    EXPECT_EQ(sim.memory().read(0x8080), 0xFF);
}

TEST_F(Bootloader, ReadAnswersFourBytesPerFrameAsHexText)
{
    command(write_text(0x67800, "02", {0x01, 0x40, 0x00, 0x00, 0xAB, 0xCD}));
    const auto answer = command(read_text(0x67800, 16));
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(answer[0].text, "01400000");
    // Six bytes were written: four fill the first report, and the last two share the second with
    // blank flash.
    EXPECT_EQ(answer[1].text, "ABCDFFFF"); // unwritten flash reads FF
    EXPECT_EQ(answer[3].text, "FFFFFFFF");
    for (const auto& r : answer) EXPECT_EQ(r.id, kAnswerId);
    EXPECT_EQ(command(read_text(0x8000, 64)).size(), 16u);
}

TEST_F(Bootloader, ProtectionWordReadsMostSignificantByteFirst)
{
    // The protection word is set when a simulator is built, so this needs a second one. The
    // fixture's own simulator serves for the default value.
    SimFixture other({.protection = 0x12345678});
    other.enter_boot();
    const auto answer = other.command(read_text(0x78000, 16));
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(answer[0].text, "12345678");
    EXPECT_EQ(command(read_text(0x78000, 16))[0].text, "00000000"); // default word 0
}

struct WriteCase {
    const char* name;
    std::uint32_t address;
    const char* code;
    unsigned count;
    // XORed into the check byte that write_text computes: 0 leaves it right, anything else in the
    // low eight bits makes it wrong.
    int xor_adjust;
    const char* answer;   // expected eight characters
    bool stored;
};

class WriteOutcomes : public Bootloader, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteOutcomes, AnswerAndMemoryFollowTheCheckAndTheArea)
{
    const auto& c = GetParam();
    const auto bytes = bytes_0_to(c.count);
    const auto answer = command(write_text(c.address, c.code, bytes, c.xor_adjust));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].text, c.answer);
    EXPECT_EQ(answer[0].text.find("O.K.") != std::string::npos, c.stored);
    // Works both ways: a stored case must read back the same bytes, a refused one must not. That
    // refused writes keep the old contents is shown by BadCheckIsCountedAndLeavesMemoryAsItWas.
    EXPECT_EQ(sim.memory().read_range(c.address, c.count) == std::string(bytes.begin(), bytes.end()), c.stored);
}

// Code 02 is accepted at 8000, 58000 and 67800, code 0B at 78000 and 78100; swapping them gives
// ERRADDR0 even with a right check. The block at 7FC0 is 64 bytes long and ends at 7FFF, directly
// below the first address written with success. The lambda supplies the test names, so each name
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOutcomes,
    ::testing::Values(WriteCase{"block", 0x8000, "02", 64, 0, "O.K.0000", true},
                      WriteCase{"project_header", 0x67800, "02", 16, 0, "O.K.0000", true},
                      WriteCase{"section3", 0x58000, "02", 64, 0, "O.K.0000", true},
                      WriteCase{"protection", 0x78000, "0B", 4, 0, "O.K.0000", true},
                      WriteCase{"fw_record", 0x78100, "0B", 12, 0, "O.K.0000", true},
                      WriteCase{"bad_xor", 0x8000, "02", 64, 0x01, "ERRCHECK", false},
                      WriteCase{"bad_xor_internal", 0x78000, "0B", 4, 0x80, "ERRCHECK", false},
                      WriteCase{"into_bootloader", 0x7FC0, "02", 64, 0, "ERRADDR0", false},
                      WriteCase{"internal_with_02", 0x78000, "02", 4, 0, "ERRADDR0", false},
                      WriteCase{"memory_with_0B", 0x8000, "0B", 4, 0, "ERRADDR0", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bootloader, BadCheckIsCountedAndLeavesMemoryAsItWas)
{
    command(write_text(0x8000, "02", std::vector<std::uint8_t>(64, 0x11)));
    // 64 equal bytes cancel out in the XOR, so the right check is 00 and the text carries 40. The
    // refused command still counts as a 02 command below.
    command(write_text(0x8000, "02", std::vector<std::uint8_t>(64, 0x22), 0x40));
    EXPECT_EQ(sim.memory().read(0x8000), 0x11);
    EXPECT_EQ(sim.counters().bad_check, 1u);
    EXPECT_EQ(sim.counters().command_count(0x02), 2u);
}

TEST_F(Bootloader, MalformedCommandTextsAreRefusedNotGuessed)
{
    // Each text breaks one rule. The fourth, for example, announces 0040 = 64 bytes but brings
    // just one byte and a check. All of them must get exactly one ERRCMD00, and none may touch
    // memory.
    for (const std::string text : {std::string("0000800002004"),                         // too short
                                   std::string("01008000030040"),                         // memory type 01
                                   std::string("00008000030040FF"),                       // read with trailing data
                                   std::string("000080000200400000"),                     // count and length disagree
                                   std::string("0000800077000")  + "0",                   // unknown code
                                   std::string("00008000020001G0G0")}) {                  // data not hex
        const auto answer = command(text);
        ASSERT_EQ(answer.size(), 1u) << text;
        EXPECT_EQ(answer[0].text, "ERRCMD00") << text;
    }
    EXPECT_EQ(sim.counters().bad_commands, 6u);
    EXPECT_FALSE(sim.memory().written(0x8000));
}

TEST_F(Bootloader, MissingDataFrameRefusesTheCommand)
{
    std::string lines = command_lines(write_text(0x8000, "02", bytes_0_to(64)));
    // Frame 22055040 is number 8 counted from 0 and holds characters 64 to 71, in the middle of
    // the data. The length frame still says 144, so the gap has to be noticed when the command
    // completes.
    const auto at = lines.find("SEND_PACKET=22055040");
    lines.erase(at, lines.find('\n', at) + 1 - at);
    const auto answer = reports(send(lines));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].text, "ERRCMD00");
    EXPECT_FALSE(sim.memory().written(0x8000));
    // The next command starts afresh and works.
    EXPECT_EQ(command(write_text(0x8000, "02", bytes_0_to(64)))[0].text, "O.K.0000");
}

TEST_F(Bootloader, LengthFrameMustHoldThreeDigitsAndFiveZeros)
{
    const std::string data = command_lines("00000000500000");
    // Keeps the two data frames and cuts off the right length frame "01400000", so that each wrong
    // one can take its place. The data frames are sent again in every pass because a refusal ends
    // the command.
    const std::string frames = data.substr(0, data.find("SEND_PACKET=220559FE"));
    for (const char* length : {"01400001", "0A400000", " 1400000", "01500000", "01700000", "00000000"}) {
        const auto answer = reports(send(frames + frame_line(0x220559FE, packed(length))));
        ASSERT_EQ(answer.size(), 1u) << length;
        EXPECT_EQ(answer[0].text, "ERRCMD00") << length;
    }
    // "015": a 14-character command with one character too many; "017": a
    // third frame that never came; "000": an empty text.
    EXPECT_EQ(sim.counters().command_count(0x50), 0u);
    EXPECT_EQ(sim.counters().bad_commands, 6u);
}

TEST_F(Bootloader, GoToApplicationLeavesTheBootloaderWithoutAnswer)
{
    EXPECT_TRUE(command("00000000410000").empty());
    EXPECT_FALSE(sim.device()->in_boot());
    EXPECT_EQ(sim.counters().go_to_app, 1u);
    EXPECT_TRUE(command("00000000500000").empty()); // the application does not speak the protocol
    // Starts with the set-up lines again, which put the converter back to 250 kbit/s. The
    // application hears the boot request only at the device's own rate, not at the 1 Mbit/s used
    // until now.
    enter_boot();
    EXPECT_EQ(command("00000000500000").size(), 2u);
}

TEST_F(Bootloader, ListensOnlyAt1MbitAndIsHeardOnlyThere)
{
    send("BAUDRATE_CAN=0003D090\r\n");
    EXPECT_TRUE(command("00000000500000").empty());
    EXPECT_EQ(sim.counters().command_count(0x50), 0u);
    // A command completed at 1 Mbit/s but the converter moved away before
    // the answer: the converter does not hear it.
    send(kFastRate);
    // The command and the change of rate arrive together, before any output is taken. The command
    // is carried out and counted, yet its answer is lost.
    sim.receive(command_lines("00000000500000") + "BAUDRATE_CAN=0003D090\r\n", now);
    EXPECT_EQ(sim.take_output(now), "");
    EXPECT_EQ(sim.counters().command_count(0x50), 1u);
}

struct BootRequestCase {
    const char* name;
    int device_rate;
    const char* converter_digits;
    bool enters;
};

// Does not build on Bootloader, because the device rate is fixed when the simulator is built and
// SetUp would already have entered the bootloader.
class BootRequest : public ::testing::TestWithParam<BootRequestCase> {};

TEST_P(BootRequest, StartsTheBootloaderOnlyAtTheDevicesOwnRate)
{
    const auto& c = GetParam();
    // The cast is needed because braces do not allow a narrowing conversion from int to an
    // unsigned type.
    SimFixture f({.device_bit_rate = static_cast<std::uint32_t>(c.device_rate)});
    f.enter_boot(c.converter_digits);
    EXPECT_EQ(f.sim.device()->in_boot(), c.enters);
    EXPECT_EQ(f.command("00000000500000").size(), c.enters ? 2u : 0u);
    EXPECT_EQ(f.sim.counters().boot_requests, c.enters ? 1u : 0u);
    // One missed request, although boot_request_lines sends four frames: the three frames with
    // identifier 2FFFFFFF are not counted.
    EXPECT_EQ(f.sim.counters().boot_requests_missed, c.enters ? 0u : 1u);
}

// The digits are the rate in bit/s as hex: 0003D090 is 250000, 0001E848 is 125000 and 000C3500 is
// 800000.
INSTANTIATE_TEST_SUITE_P(Rates, BootRequest,
                         ::testing::Values(BootRequestCase{"same_250k", 250000, "0003D090", true},
                                           BootRequestCase{"device_250k_sent_125k", 250000, "0001E848", false},
                                           BootRequestCase{"device_20k_sent_20k", 20000, "00004E20", true},
                                           BootRequestCase{"device_5k_sent_250k", 5000, "0003D090", false},
                                           BootRequestCase{"device_1M_sent_1M", 1000000, "000F4240", true},
                                           BootRequestCase{"device_1M_sent_800k", 1000000, "000C3500", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BootRequestData, OtherDataOrIdentifierDoesNotStartTheBootloader)
{
    SimFixture f;
    // Two near misses: the right identifier with 07 as last byte instead of 06, then the right
    // data under 220559FE. Sent at the device's own rate, so the rate cannot be the reason for the
    // refusal.
    f.send(setup_lines("0003D090") + frame_line(0x220559FF, "032B2D38859D8D07") + frame_line(0x220559FE, "032B2D38859D8D06"));
    EXPECT_FALSE(f.sim.device()->in_boot());
    EXPECT_EQ(f.sim.counters().boot_requests, 0u);
}

TEST(NoDevice, NothingAnswers)
{
    SimFixture f({.device_present = false});
    f.enter_boot();
    EXPECT_TRUE(f.command("00000000500000").empty());
    // Frames count as sent even with nobody to hear them: 3 + 1 for the boot request, 2 + 1 for
    // the query.
    EXPECT_EQ(f.sim.counters().frames_sent, 4u + 3u); // boot request, then the query
}

} // namespace
