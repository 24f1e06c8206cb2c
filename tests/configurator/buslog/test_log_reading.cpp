/*
 * Checks the steps below the scan one by one: reading a log line into a record, detecting a
 * format, taking a CAN identifier apart, and joining fast-packet frames into messages. Line
 * reading is driven by a table in which each entry gives either the expected frame or the expected
 * fault. The fast-packet tests build their frames with frames_of(), feed them to an assembler and
 * collect the messages it gives up on through its callback. Payload bytes count up from 1, so a
 * byte that is lost or misplaced shows in the comparison.
 */
#include <gtest/gtest.h>

#include "configurator/buslog/fast_packet.h"
#include "configurator/buslog/log_formats.h"
#include "configurator/generators/can_identifier.h"

#include <vector>

namespace {

using F = LogFormat;
using L = LineFault;

// The defaults serve the fault cases, which give no more than the first four members. A last_byte
// or time of -1 means that it is not checked.
struct LineCase {
    const char* name;
    LogFormat format;
    const char* line;
    LineFault fault;
    std::uint32_t id = 0; // frames: the identifier; canboat: the PGN
    bool extended = true;
    int length = 0;
    int last_byte = -1;
    double time = -1;
};

class LineReading : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReading, ReadsTheFrameOrNamesTheFault)
{
    const LineCase& c = GetParam();
    LogRecord r;
    ASSERT_EQ(parse_log_line(c.format, c.line, r), c.fault);
    // After a fault the record is not looked at, so nothing is promised here about what it holds.
    if (c.fault != L::None) return;
    // A canboat line names its PGN directly and has no CAN identifier, so the record's kind
    // decides which of the two is compared.
    EXPECT_EQ(r.kind == LogRecord::Kind::Message ? r.pgn : r.id, c.id);
    EXPECT_EQ(r.extended, c.extended);
    EXPECT_EQ(r.length, c.length);
    // Also keeps the index from becoming -1 for a frame without data, whose case leaves last_byte
    // at its default.
    if (c.last_byte >= 0) {
        EXPECT_EQ(r.data[r.length - 1], c.last_byte);
    }
    if (c.time >= 0) {
        EXPECT_NEAR(r.time, c.time, 1e-6);
    }
}

// The names become test names, so they must be unique and hold just letters, digits and
// underscores. Identifiers have three digits (11 bits) or eight (29 bits); five digits, or
// 3FFFFFFF with more than 29 bits, are refused, and so is PGN 131072, one past the 17-bit range.
// The error frame 20000080 is read as 0x80, without its flag. In the last case the string is split
// after \x01 because the digits that follow would otherwise join the escape.
const LineCase kLines[] = {
    {"candump_log", F::CandumpLog, "(1436509052.249713) can0 09F8017F#50C3B81347B4A1F6", L::None, 0x09F8017F, true, 8, 0xF6, 1436509052.249713},
    {"candump_log_crlf_and_flag", F::CandumpLog, "(1.5) vcan1 09F8017F#50C3 R\r", L::None, 0x09F8017F, true, 2, 0xC3, 1.5},
    {"candump_log_11_bit", F::CandumpLog, "(1.0) can0 123#1122", L::None, 0x123, false, 2, 0x22},
    {"candump_log_empty_data", F::CandumpLog, "(1.0) can0 09F8017F#", L::None, 0x09F8017F, true, 0},
    {"candump_log_nine_bytes", F::CandumpLog, "(1.0) can0 09F8017F#112233445566778899", L::TooManyBytes},
    {"candump_log_odd_digits", F::CandumpLog, "(1.0) can0 09F8017F#123", L::BadLength},
    {"candump_log_bad_identifier", F::CandumpLog, "(1.0) can0 9F8017FZ#11", L::BadIdentifier},
    {"candump_log_five_digit_identifier", F::CandumpLog, "(1.0) can0 1F801#11", L::BadIdentifier},
    {"candump_log_remote", F::CandumpLog, "(1.0) can0 09F8017F#R", L::RemoteFrame},
    {"candump_log_fd", F::CandumpLog, "(1.0) can0 09F8017F##1112233", L::FdFrame},
    {"candump_log_bad_time", F::CandumpLog, "(1.0x) can0 09F8017F#11", L::BadTime},
    {"candump_log_comment", F::CandumpLog, "# recorded on the dock", L::NotAFrame},
    {"candump_screen", F::CandumpScreen, "  can0  09F8017F   [8]  50 C3 B8 13 47 B4 A1 F6", L::None, 0x09F8017F, true, 8, 0xF6},
    {"candump_screen_timed", F::CandumpScreen, " (1436509052.249713)  can0  09F8017F   [2]  50 C3", L::None, 0x09F8017F, true, 2, 0xC3, 1436509052.249713},
    {"candump_screen_ascii", F::CandumpScreen, "  can0  123   [2]  41 42   'AB'", L::None, 0x123, false, 2, 0x42},
    {"candump_screen_count_mismatch", F::CandumpScreen, "  can0  09F8017F   [3]  50 C3", L::BadLength},
    {"candump_screen_count_over_8", F::CandumpScreen, "  can0  09F8017F   [9]  50 C3", L::TooManyBytes},
    {"candump_screen_remote", F::CandumpScreen, "  can0  09F8017F   [0]  remote request", L::RemoteFrame},
    {"candump_screen_bad_byte", F::CandumpScreen, "  can0  09F8017F   [2]  50 XY", L::BadByte},
    {"canboat_frame", F::CanboatPlain, "2011-11-24-22:42:04.388,2,127251,36,255,8,7d,0b,7d,02,00,ff,ff,ff", L::None, 127251, true, 8, 0xFF, 1322174524.388},
    {"canboat_iso_time", F::CanboatPlain, "2011-11-24T22:42:04.388Z,2,127251,36,255,2,7d,0b", L::None, 127251, true, 2, 0x0B, 1322174524.388},
    {"canboat_whole_message", F::CanboatPlain, "2011-11-24-22:42:04.388,3,129029,3,255,10,1,2,3,4,5,6,7,8,9,a", L::None, 129029, true, 10, 0x0A},
    {"canboat_short_of_length", F::CanboatPlain, "2011-11-24-22:42:04.388,2,127251,36,255,8,7d,0b", L::BadLength},
    {"canboat_past_length", F::CanboatPlain, "2011-11-24-22:42:04.388,2,127251,36,255,1,7d,0b", L::TooManyBytes},
    {"canboat_pgn_too_big", F::CanboatPlain, "2011-11-24-22:42:04.388,2,131072,36,255,1,7d", L::BadIdentifier},
    {"canboat_bad_time", F::CanboatPlain, "2011-13-24-22:42:04.388,2,127251,36,255,1,7d", L::BadTime},
    {"canboat_header", F::CanboatPlain, "timestamp,prio,pgn,src,dst,len,data", L::NotAFrame},
    {"yacht_raw", F::YachtRaw, "19:07:21.014 R 09F8017F 50 C3 B8 13 47 B4 A1 F6", L::None, 0x09F8017F, true, 8, 0xF6, 68841.014},
    {"yacht_raw_sent", F::YachtRaw, "19:07:21.014 T 09F8017F 50", L::None, 0x09F8017F, true, 1, 0x50},
    {"yacht_raw_nine_bytes", F::YachtRaw, "19:07:21.014 R 09F8017F 1 2 3 4 5 6 7 8 9", L::TooManyBytes},
    {"yacht_raw_bad_identifier", F::YachtRaw, "19:07:21.014 R 3FFFFFFF 50", L::BadIdentifier},
    {"yacht_raw_bad_clock", F::YachtRaw, "25:07:21.014 R 09F8017F 50", L::BadTime},
    {"candump_error_frame", F::CandumpLog, "(1.0) can0 20000080#0000000000000000", L::None, 0x80, true, 8, 0},
    {"control_characters", F::YachtRaw, "19:07:21.014 R 09F8\x01" "017F 50", L::Binary},
};
INSTANTIATE_TEST_SUITE_P(Formats, LineReading, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// A leading comment must not stop detection, nor must a line ending in CR LF. Plain text, binary
// data and an empty text give no format. The split after \x7f keeps the E from being read as
// another hex digit.
TEST(LogFormatDetection, EachFormatIsFoundFromItsLinesAndGarbageIsNot)
{
    const struct {
        const char* text;
        std::optional<LogFormat> format;
    } cases[] = {
        {"# header\n(1436509052.249713) can0 09F8017F#50C3B81347B4A1F6\n", F::CandumpLog},
        {"  can0  09F8017F   [8]  50 C3 B8 13 47 B4 A1 F6\n  can0  123   [1]  00\n", F::CandumpScreen},
        {"2011-11-24-22:42:04.388,2,127251,36,255,8,7d,0b,7d,02,00,ff,ff,ff\r\n", F::CanboatPlain},
        {"19:07:21.014 R 09F8017F 50 C3 B8 13 47 B4 A1 F6\n", F::YachtRaw},
        {"hello\nthis is a letter\n", std::nullopt},
        {"\x7f" "ELF\x02\x01\x01\0\0\0\0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_log_format(c.text), c.format) << c.text;
}

// In 0x18EA2301 the PDU format 0xEA is below 240, so 0x23 is the destination and the PGN is
// 0xEA00, 59904. In 0x09F8017F it is 0xF8, so 0x01 belongs to the PGN, 0x1F801, and the
// destination reads as 255. The extended data page adds 0x20000, which gives 0x2F801 in the last
// case.
TEST(N2kIdentifier, PduOneTakesADestinationPduTwoAPgnByte)
{
    const struct {
        std::uint32_t id;
        std::uint32_t priority;
        std::uint32_t pgn;
        std::uint32_t source, destination;
        bool edp;
    } cases[] = {
        {0x09F8017F, 2, 129025, 0x7F, 255, false},  // PDU2
        {0x0DF80503, 3, 129029, 0x03, 255, false},
        {0x18EAFF00, 6, 59904, 0x00, 255, false},    // ISO request to everyone
        {0x18EA2301, 6, 59904, 0x01, 0x23, false},   // ISO request to 0x23
        {0x19F01422, 6, 126996, 0x22, 255, false},   // PDU2 with the data page
        {0x1DEF0203, 7, 126720, 0x03, 0x02, false},  // PDU1 with the data page
        {0x02F8017F, 0, 0x2F801, 0x7F, 255, true},   // extended data page: no NMEA 2000 PGN
    };
    for (const auto& c : cases) {
        const CanIdentifier n = decode_can_identifier(c.id);
        EXPECT_EQ(n.priority, c.priority) << std::hex << c.id;
        EXPECT_EQ(n.pgn(), c.pgn) << std::hex << c.id;
        EXPECT_EQ(n.source, c.source) << std::hex << c.id;
        EXPECT_EQ(n.destination(), c.destination) << std::hex << c.id;
        EXPECT_EQ(n.extended_data_page() == 1, c.edp) << std::hex << c.id;
    }
}

// ---- fast packets ----------------------------------------------------------

struct Incomplete {
    std::uint32_t pgn;
    std::uint8_t source;
    bool operator==(const Incomplete&) const = default;
};

// The frames of one message of `length` bytes 1, 2, 3, … under sequence counter `seq`.
std::vector<std::vector<std::uint8_t>> frames_of(unsigned length, unsigned seq)
{
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> f{static_cast<std::uint8_t>(seq << 5), static_cast<std::uint8_t>(length)};
    unsigned at = 0;
    for (; at < 6; ++at) f.push_back(static_cast<std::uint8_t>(at < length ? at + 1 : 0xFF));
    frames.push_back(f);
    for (unsigned c = 1; at < length; ++c) {
        f = {static_cast<std::uint8_t>((seq << 5) | c)};
        for (int k = 0; k < 7; ++k, ++at) f.push_back(static_cast<std::uint8_t>(at < length ? at + 1 : 0xFF));
        frames.push_back(f);
    }
    return frames;
}

// The payload that frames_of() splits up, without padding: what the assembler should return.
std::vector<std::uint8_t> counting(unsigned length)
{
    std::vector<std::uint8_t> v;
    for (unsigned i = 1; i <= length; ++i) v.push_back(static_cast<std::uint8_t>(i));
    return v;
}

class FastPacket : public ::testing::Test {
protected:
    // Each lost message is noted in the order of the reports, so a test can check both how many
    // there were and whose they were.
    FastPacketAssembler fp{[this](std::uint32_t pgn, std::uint8_t source) { lost.push_back({pgn, source}); }};
    std::vector<Incomplete> lost;
    using O = FastPacketAssembler::Outcome;
    // Fixes the PGN and the time, leaving the source and the sequence counter to tell messages
    // apart; the test on expiry calls the assembler itself to give times.
    O add(std::uint8_t source, const std::vector<std::uint8_t>& f) { return fp.add(129029, source, f, 0); }
    // Copies the bytes, so a result that is kept does not change with the next frame.
    std::vector<std::uint8_t> message() const { return {fp.message().begin(), fp.message().end()}; }
};

TEST_F(FastPacket, CompletesInOrderAndOutOfOrderWithEveryLength)
{
    // The lengths lie at the frame limits: 6 just fills frame 0 and 7 needs a second frame, 13
    // fills two and 14 needs a third, and 223 is the longest possible.
    for (unsigned length : {1u, 6u, 7u, 13u, 14u, 43u, 223u}) {
        auto frames = frames_of(length, 3);
        for (bool reverse : {false, true}) {
            // Reversed, frame 0 with the length comes last, so the assembler has to hold the
            // others without knowing where the message ends.
            if (reverse) std::reverse(frames.begin(), frames.end());
            for (std::size_t k = 0; k + 1 < frames.size(); ++k) EXPECT_EQ(add(1, frames[k]), O::Pending) << length;
            ASSERT_EQ(add(1, frames.back()), O::Complete) << length;
            EXPECT_EQ(message(), counting(length)) << length;
        }
    }
    EXPECT_TRUE(lost.empty());
    EXPECT_EQ(fp.open_messages(), 0u);
}

TEST_F(FastPacket, TwoSourcesInterleavingTheSamePgnKeepTheirMessagesApart)
{
    // Both use the same sequence counter as well, so the source is all that separates them.
    const auto a = frames_of(20, 0), b = frames_of(20, 0);
    std::vector<std::vector<std::uint8_t>> done;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (add(1, a[k]) == O::Complete) done.push_back(message());
        auto other = b[k];
        // 20 bytes fill three frames exactly, so the last byte of each is payload and not padding,
        // and the flipped bit does reach the message.
        other[other.size() - 1] ^= 0x80; // tell the two apart
        if (add(2, other) == O::Complete) done.push_back(message());
    }
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0], counting(20));
    EXPECT_NE(done[1], counting(20));
}

TEST_F(FastPacket, AMessageThatNeverCompletesIsCountedNotDropped)
{
    const auto first = frames_of(20, 1);
    add(7, first[0]);
    add(7, first[1]); // frame 2 never comes
    // The next message with the same sequence counter replaces it.
    for (const auto& f : frames_of(20, 1)) add(7, f);
    EXPECT_EQ(lost, (std::vector<Incomplete>{{129029, 7}}));
    // One left open at the end counts too.
    add(7, frames_of(20, 2)[0]);
    fp.finish();
    EXPECT_EQ(lost, (std::vector<Incomplete>{{129029, 7}, {129029, 7}}));
}

TEST_F(FastPacket, CountersPastTheEndAndImpossibleLengthsAreRefused)
{
    auto frames = frames_of(13, 0); // frames 0 and 1
    EXPECT_EQ(add(1, frames[0]), O::Pending);
    // Counter 5 lies past the end, as 13 bytes end with frame 1. The stray frame is refused
    // without harming the open message, which the next frame completes.
    EXPECT_EQ(add(1, {0x05, 1, 2, 3, 4, 5, 6, 7}), O::PastEnd);
    EXPECT_EQ(add(1, frames[1]), O::Complete);
    // Frame 0 may name 1 to 223 bytes: 0 and 224 are refused, and an empty frame is too short to
    // have a counter. None of these refusals is reported as a lost message.
    EXPECT_EQ(add(1, {0x00, 0}), O::BadLength);
    EXPECT_EQ(add(1, {0x00, 224, 1, 2, 3, 4, 5, 6}), O::BadLength);
    EXPECT_EQ(add(1, {}), O::TooShort);
    // A late frame 0 naming a length shorter than frames already held: those were another message's.
    EXPECT_EQ(add(2, {0x05, 1, 2, 3, 4, 5, 6, 7}), O::Pending);
    // Six bytes fit into frame 0, so it completes at once, while the frame held before it is
    // reported as lost. That is the one loss in this test.
    EXPECT_EQ(add(2, {0x00, 6, 1, 2, 3, 4, 5, 6}), O::Complete);
    EXPECT_EQ(lost, (std::vector<Incomplete>{{129029, 2}}));
}

TEST_F(FastPacket, IdleMessagesExpire)
{
    fp.add(129029, 1, frames_of(20, 0)[0], 10.0);
    fp.add(129029, 2, frames_of(20, 0)[0], 11.5);
    // At 11.9 the messages have been idle for 1.9 and 0.4, both below the limit of 2.0. At 12.5 it
    // is 2.5 and 1.0, so the first expires and the second stays open.
    fp.expire(11.9, 2.0);
    EXPECT_TRUE(lost.empty());
    fp.expire(12.5, 2.0);
    EXPECT_EQ(lost, (std::vector<Incomplete>{{129029, 1}}));
    EXPECT_EQ(fp.open_messages(), 1u);
}

} // namespace
