/*
 * Feeds text to a converter and checks what comes out of it: frames passed to its callback,
 * counters raised, and reports for frames heard on the bus. The fixture's callback stores outgoing
 * frames with the bit rate they went out at, so a test can look at both. Frames go out only once a
 * rate is set and RXTX is enabled, which is why most tests begin with setup_lines(); its argument
 * is the bit rate in hex, 0003D090 being 250000 and 000F4240 being 1000000.
 */
#include "devsim/converter.h"
#include "devsim/protocol_lines.h"

#include <gtest/gtest.h>

#include <vector>

using devsim::CanFrame;

namespace {

using namespace devsim_test;

struct Sent {
    CanFrame frame;
    std::uint32_t rate;
};

class ConverterTest : public ::testing::Test {
protected:
    Counters counters;
    std::vector<Sent> sent;
    // Must stay below counters and sent: members are built in declaration order, and conv is given
    // counters when it is built.
    devsim::Converter conv{counters, [this](const CanFrame& f, std::uint32_t r) { sent.push_back({f, r}); }};
};

TEST_F(ConverterTest, SetUpLinesConfigureTheConverterAndFramesGoOutAtItsRate)
{
    conv.receive(setup_lines("0003D090"));
    EXPECT_EQ(counters.setup_lines, 6u);
    EXPECT_EQ(counters.ignored_lines, 0u);
    EXPECT_EQ(conv.bit_rate(), 250000u);
    EXPECT_TRUE(conv.rxtx_enabled());
    EXPECT_FALSE(conv.info_messages());
    EXPECT_EQ(conv.map29().substr(0, 10), "01000000FF");
    EXPECT_EQ(conv.map11().size(), 512u);
    EXPECT_EQ(conv.take_info_text(), "OK\r\n"); // only the line before info messages went off

    conv.receive(frame_line(0x220559FF, "032B2D38859D8D06"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame.id, 0x220559FFu);
    EXPECT_EQ(sent[0].frame.data, devsim::kBootRequestData);
    EXPECT_EQ(sent[0].rate, 250000u);
    // The rate change and the frame share one receive() call, so the new rate has to apply from
    // the very next line.
    conv.receive(kFastRate + frame_line(0x2FFFFFFF, "0000000000000000"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].rate, 1000000u);
}

TEST_F(ConverterTest, LinesArriveInAnySplit)
{
    const std::string all = setup_lines("000F4240") + frame_line(0x22055000, "3030303030303030");
    // Even CR and LF arrive in separate calls, so an unfinished line has to be kept between calls.
    for (char c : all) conv.receive(std::string(1, c));
    EXPECT_EQ(counters.setup_lines, 6u);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame.id, 0x22055000u);
}

TEST_F(ConverterTest, FramesWaitForRxTxAndABitRate)
{
    conv.receive("BAUDRATE_CAN=0003D090\r\n" + frame_line(0x220559FF, "032B2D38859D8D06"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(counters.frames_not_sent, 1u);
    EXPECT_FALSE(conv.report(CanFrame{0x220559FF, {}}, 250000));
    // The earlier frame was dropped, not queued: after enabling, one frame has gone out, not two.
    conv.receive("ENABLE CAN RXTX\r\n" + frame_line(0x220559FF, "032B2D38859D8D06"));
    EXPECT_EQ(sent.size(), 1u);
}

class IgnoredLines : public ConverterTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(IgnoredLines, AreCountedAndChangeNothing)
{
    conv.receive(setup_lines("0003D090"));
    conv.receive(GetParam() + "\r\n");
    EXPECT_EQ(counters.ignored_lines, 1u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(conv.bit_rate(), 250000u);
}

// The last value states its length, 3, because it begins with a NUL byte, where a plain C string
// would end.
INSTANTIATE_TEST_SUITE_P(
    Malformed, IgnoredLines,
    ::testing::Values("HELLO", "SEND_PACKET=220559FF032B2D38859D8D06",       // no length
                      "SEND_PACKET=220559FF032B2D38859D8D0607",               // length other than 08
                      "SEND_PACKET=220559ff032b2d38859d8d0608",               // lower-case digits
                      "SEND_PACKET=220559FF032B2D38859D8D06080",              // one digit too many
                      "SEND_PACKET=2205 9FF032B2D38859D8D0608", "BAUDRATE_CAN=3D090", "BAUDRATE_CAN=00000000",
                      "BAUDRATE_CAN=0003d090", "MAPPA29=0100", "disable bin mode", std::string("\0\x01\xFF", 3)));

TEST_F(ConverterTest, OverlongLineIsDroppedWholeAndTheNextLineStillWorks)
{
    conv.receive(std::string(1'000'000, 'A'));
    // The overlong line ends only here, so dropping it has to carry on across receive() calls. It
    // still counts as one ignored line.
    conv.receive("\r\n" + setup_lines("000F4240"));
    EXPECT_EQ(counters.ignored_lines, 1u);
    EXPECT_EQ(counters.setup_lines, 6u);
    // At the limit and just above it: one ignored line each, and the line
    // after either is read again.
    conv.receive(std::string(devsim::Converter::kMaxLine, 'B') + "\r\nENABLE CAN RXTX\r\n");
    conv.receive(std::string(devsim::Converter::kMaxLine + 1, 'B') + "\r\nENABLE CAN RXTX\r\n");
    EXPECT_EQ(counters.ignored_lines, 3u);
    EXPECT_EQ(counters.setup_lines, 8u);
}

TEST_F(ConverterTest, CrOrLfAloneEndLinesAndEmptyLinesAreNothing)
{
    conv.receive("DISABLE BIN MODE\rDISABLE INFO MESSAGE\n\r\n\r\r\nBAUDRATE_CAN=000F4240\r\r\n");
    EXPECT_EQ(counters.setup_lines, 3u);
    EXPECT_EQ(counters.ignored_lines, 0u);
}

TEST_F(ConverterTest, ReportsFramesHeardAtItsOwnRate)
{
    conv.receive(setup_lines("000F4240"));
    const CanFrame frame{0x220559FF, devsim::pack_text("01400000")};
    EXPECT_EQ(conv.report(frame, 1000000), "PR=220559FF 3034313030303030\r\n");
    EXPECT_FALSE(conv.report(frame, 250000));
    EXPECT_EQ(devsim::frame_report(CanFrame{0x1F, {}}), "PR=0000001F 0000000000000000\r\n");
}

} // namespace
