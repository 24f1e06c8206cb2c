// The capture's parts: the candump -l line, the output file (left as it was
// when the port does not open, whole lines on a full disk), the SLCAN
// adapter opened listen-only with frames of every length, and the capture
// loop over a SocketCAN socket (one end of a socketpair) through its ends:
// the time, a stop, a line that goes away, a file that takes no more.
#include "cantool/can/slcan_channel.h"
#include "cantool/can/socketcan_channel.h"
#include "cantool/listen/candump_line.h"
#include "cantool/listen/capture.h"
#include "support/link/scripted_port.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <linux/can.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Turns microseconds since the clock's epoch into a time point, so that the expected lines can
// carry fixed stamps.
std::chrono::system_clock::time_point at_us(long long us)
{
    return std::chrono::system_clock::time_point(std::chrono::microseconds(us));
}

// The length comes from the number of bytes, which must fit in the frame's data array: the copy
// has no bound of its own.
CanFrame frame(std::uint32_t id, std::vector<std::uint8_t> bytes, bool extended = true)
{
    CanFrame f;
    f.id = id;
    f.extended = extended;
    f.length = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), f.data.begin());
    return f;
}

struct LineCase {
    CanFrame frame;
    long long us;
    const char* interface;
    const char* line;
};

// The rows fix the details of the format. Microseconds are padded to six digits, so 5000007
// becomes 5.000007 and 1 becomes 0.000001; an extended id takes eight hex digits and a standard
// one three; a frame without bytes still ends in #.
TEST(CandumpLine, IsCandumpsOwnForEveryKindOfFrame)
{
    const LineCase cases[] = {
        {frame(0x09F80102, {1, 2, 3, 4, 5, 6, 7, 8}), 1702465234123456, "can0",
         "(1702465234.123456) can0 09F80102#0102030405060708\n"},
        {frame(0x123, {0xAB, 0xCD}, false), 5000007, "slcan0", "(5.000007) slcan0 123#ABCD\n"},
        {frame(0x1FFFFFFF, {}), 1, "vcan0", "(0.000001) vcan0 1FFFFFFF#\n"},
        {frame(0x0DF11205, {0xFF, 0x00, 0x7F}), 1700000000000000, "can1", "(1700000000.000000) can1 0DF11205#FF007F\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(candump_line(c.frame, at_us(c.us), c.interface), c.line);
}

TEST(CaptureFile, NamesThePathAndTheSystemsWordsWhenItCannotBeWritten)
{
    TempDir dir;
    const std::pair<fs::path, const char*> cases[] = {
        {dir.path() / "no" / "such" / "folder.log", "No such file or directory"},
        {dir.path(), "Is a directory"},
    };
    for (const auto& [path, words] : cases) {
        CaptureFile file;
        // An empty string from open means success, so the whole text is compared here: the path,
        // then the system's own words.
        EXPECT_EQ(file.open(path), "cannot write " + path.string() + ": " + words);
    }
}

// Follows the order open, begin, add, finish. Opening alone must not touch an existing file; its
// old content goes only once begin has been called. Abandoning before that leaves an old file
// whole and removes a file that open itself created.
TEST(CaptureFile, AnOldFileStaysWholeUntilTheCaptureBeginsAndANewOneGoesWhenItDoesNot)
{
    TempDir dir;
    const fs::path old_file = dir.path() / "old.log";
    spit(old_file, "an earlier capture\n");
    {
        CaptureFile file;
        ASSERT_EQ(file.open(old_file), "");
        file.abandon();
        EXPECT_EQ(slurp(old_file), "an earlier capture\n");
    }
    {
        CaptureFile file;
        ASSERT_EQ(file.open(old_file), "");
        ASSERT_EQ(file.begin(), "");
        file.add("(1.000000) can0 123#\n");
        ASSERT_EQ(file.finish(), "");
        EXPECT_EQ(slurp(old_file), "(1.000000) can0 123#\n");
    }
    const fs::path new_file = dir.path() / "new.log";
    CaptureFile file;
    ASSERT_EQ(file.open(new_file), "");
    file.abandon();
    EXPECT_FALSE(fs::exists(new_file));
}

TEST(CaptureFile, AFullDiskIsSaidInTheSystemsWords)
{
    CaptureFile file;
    // Linux lets /dev/full be opened but fails writes to it for lack of space, so the error can
    // show only at the flush, after add has taken the line.
    ASSERT_EQ(file.open("/dev/full"), "");
    file.add("(1.000000) can0 123#\n");
    EXPECT_EQ(file.flush(), "cannot write /dev/full: No space left on device");
}

// An SLCAN adapter that takes every command and, once opened listen-only,
// tells what it heard on the bus.
class ListeningAdapter final : public ScriptedPort::FarSide {
public:
    // What the bus will say, set by the test beforehand and released by the L command alone; a
    // channel opened in another way would hear no frames.
    std::string heard_on_bus;

    // Collects bytes until a carriage return completes a command, since a command may be spread
    // over several writes. V is answered with a version, other commands with a bare carriage
    // return.
    void hear(std::string_view bytes, LinkClock::time_point now) override
    {
        lines_ += bytes;
        for (auto end = lines_.find('\r'); end != std::string::npos; end = lines_.find('\r')) {
            const std::string line = lines_.substr(0, end);
            lines_.erase(0, end + 1);
            said_ += line == "V" ? "V1013\r" : "\r";
            if (line == "L") bus_ = heard_on_bus;
        }
        // The answer falls due 100 us after the last bytes heard and the bus text 1 ms after them,
        // so frames cannot be mistaken for the answer to a command.
        due_ = now + 100us;
        bus_due_ = now + 1ms; // after the answer to "L"
    }
    // Hands out what has fallen due and empties it in the same step, so nothing is said twice. If
    // both texts are due, the answer goes first.
    std::string said_by(LinkClock::time_point now) override
    {
        std::string out;
        if (now >= due_) out = std::exchange(said_, {});
        if (now >= bus_due_) out += std::exchange(bus_, {});
        return out;
    }
    // Both times are set together in hear with due_ the earlier, so a waiting answer is the next
    // event; without one the bus text is, and with neither there is nothing to wait for.
    std::optional<LinkClock::time_point> next_due() const override
    {
        if (!said_.empty()) return due_;
        if (!bus_.empty()) return bus_due_;
        return std::nullopt;
    }

private:
    std::string lines_, said_, bus_;
    LinkClock::time_point due_{}, bus_due_{};
};

TEST(SlcanListenOnly, OpensWithLAndReadsFramesOfEveryLength)
{
    ManualClock clock;
    ListeningAdapter adapter;
    // In t1232ABCD the t marks a standard id, 123 is the id, 2 the length and ABCD the two bytes.
    // T marks an extended id of eight digits, as in T18EAFF00300EE00: id 18EAFF00, length 3, bytes
    // 00EE00. TZZ cannot be read as a frame.
    adapter.heard_on_bus = "t1232ABCD\rT18EAFF00300EE00\rT09F8010280102030405060708\rT0DF1120500\rTZZ\r";
    ScriptedPort port{clock, &adapter};
    SlcanChannel channel(port, Timing{}, nullptr, clock, "/dev/ttyACM0");
    channel.open_listen_only(250000);
    // Opening sends the bit rate as S5, the SLCAN code for 250 kbit/s, before L, which opens the
    // adapter listen-only where O would let it take part in the bus.
    EXPECT_EQ(port.written(), "C\rV\rS8\rS5\rL\r");
    std::vector<CanFrame> frames;
    channel.take_arrived(frames, 10ms);
    ASSERT_EQ(frames.size(), 5u);
    const auto at = at_us(1000000);
    EXPECT_EQ(candump_line(frames[0], at, "slcan0"), "(1.000000) slcan0 123#ABCD\n");
    EXPECT_EQ(candump_line(frames[1], at, "slcan0"), "(1.000000) slcan0 18EAFF00#00EE00\n");
    EXPECT_EQ(candump_line(frames[2], at, "slcan0"), "(1.000000) slcan0 09F80102#0102030405060708\n");
    EXPECT_EQ(candump_line(frames[3], at, "slcan0"), "(1.000000) slcan0 0DF11205#\n");
    // The unreadable line is not dropped: it counts as the fifth frame and is marked damaged.
    EXPECT_TRUE(frames[4].damaged);
}

// The far end of a SocketCAN socket: the test puts frames on the "bus".
class SocketBus {
public:
    SocketBus()
    {
        // SOCK_SEQPACKET keeps message bounds, so each can_frame sent arrives as one read, as on a
        // CAN socket. The check is an EXPECT because the fatal ASSERT macros return from the
        // function and do not compile in a constructor.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fd_), 0);
        // The near end goes to the channel; this class closes only the far end itself.
        channel_ = std::make_unique<SocketCanChannel>(fd_[0], "vcan0", nullptr, timing_, nullptr, clock_);
    }
    ~SocketBus()
    {
        channel_.reset();
        hang_up();
    }
    void send(canid_t id, std::vector<std::uint8_t> bytes)
    {
        can_frame cf{};
        cf.can_id = id;
        cf.can_dlc = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), cf.data);
        ASSERT_EQ(::send(fd_[1], &cf, sizeof cf, 0), static_cast<ssize_t>(sizeof cf));
    }
    void hang_up()
    {
        // May run twice, once from a test and again from the destructor; the -1 keeps a number
        // that may since belong to another descriptor from being closed.
        if (fd_[1] >= 0) ::close(fd_[1]);
        fd_[1] = -1;
    }
    CanChannel& channel() { return *channel_; }

private:
    int fd_[2] = {-1, -1};
    Timing timing_ = Timing::fast();
    LinkClock& clock_ = steady_link_clock();
    std::unique_ptr<SocketCanChannel> channel_;
};

// Settings with a made-up wall clock: its first call gives 1.001000 s and each later call 1 ms
// more. The lambda owns its counter, so each capture starts again at the same stamp and the files
// can be compared whole.
CaptureSettings quick(std::chrono::milliseconds duration)
{
    CaptureSettings s;
    s.duration = duration;
    s.interface = "vcan0";
    s.progress_every = 10ms;
    long long us = 1000000;
    s.wall = [us]() mutable { return at_us(us += 1000); };
    return s;
}

TEST(CaptureBus, WritesEveryFrameUntilTheTimeRunsOut)
{
    TempDir dir;
    SocketBus bus;
    // The five messages wait in the socket before the capture starts. The flag CAN_EFF_FLAG marks
    // an extended id, so the first is written with eight digits and 0x123 with three.
    bus.send(0x09F80102 | CAN_EFF_FLAG, {1, 2, 3, 4, 5, 6, 7, 8});
    bus.send(0x123, {0xAB});
    bus.send(0x123 | CAN_RTR_FLAG, {});      // a remote frame: not data
    bus.send(0x00000004 | CAN_ERR_FLAG, {}); // an error frame: not a frame of the bus
    bus.send(0x18EAFF00 | CAN_EFF_FLAG, {0x00, 0xEE, 0x00});
    CaptureFile file;
    ASSERT_EQ(file.open(dir.path() / "bus.log"), "");
    ASSERT_EQ(file.begin(), "");
    int progress_calls = 0;
    const CaptureResult r = capture_bus(bus.channel(), file, quick(300ms), nullptr, [&](const CaptureCount& c) {
        ++progress_calls;
        // An early call may come before the frames have been taken, so the count has an upper
        // bound only.
        EXPECT_LE(c.frames, 3u);
    });
    EXPECT_EQ(r.end, CaptureEnd::TimeUp);
    EXPECT_EQ(r.count.frames, 3u);
    EXPECT_GE(r.count.elapsed, 300ms);
    EXPECT_GT(progress_calls, 0);
    // The three lines share one stamp although the clock moves on at each call: frames taken
    // together get a single reading of it. One reading per frame would show 1.002000 on the second
    // line.
    EXPECT_EQ(slurp(dir.path() / "bus.log"), "(1.001000) vcan0 09F80102#0102030405060708\n"
                                             "(1.001000) vcan0 123#AB\n"
                                             "(1.001000) vcan0 18EAFF00#00EE00\n");
}

TEST(CaptureBus, EndsAtAStopOrALostLineWithTheFileHoldingWhatCame)
{
    TempDir dir;
    {
        SocketBus bus;
        bus.send(0x09F80102 | CAN_EFF_FLAG, {1});
        std::atomic<bool> stop{false};
        CaptureFile file;
        ASSERT_EQ(file.open(dir.path() / "stopped.log"), "");
        // The stop is raised from the progress callback once a frame has been counted, so the
        // frame must be in the file. The capture could run for 60 s; ending in under 10 s shows
        // that the stop was noticed.
        const CaptureResult r = capture_bus(bus.channel(), file, quick(60s), &stop, [&](const CaptureCount& c) {
            if (c.frames == 1) stop = true;
        });
        EXPECT_EQ(r.end, CaptureEnd::Stopped);
        EXPECT_LT(r.count.elapsed, 10s);
        // The file is read while CaptureFile still exists and without a finish from the test, so
        // the capture itself must have put its lines out.
        EXPECT_EQ(slurp(dir.path() / "stopped.log"), "(1.001000) vcan0 09F80102#01\n");
    }
    {
        SocketBus bus;
        bus.send(0x09F80102 | CAN_EFF_FLAG, {2});
        CaptureFile file;
        ASSERT_EQ(file.open(dir.path() / "lost.log"), "");
        // The far end closes after the first frame is counted, so the frame comes before the loss
        // and must survive it.
        const CaptureResult r = capture_bus(bus.channel(), file, quick(60s), nullptr, [&](const CaptureCount& c) {
            if (c.frames == 1) bus.hang_up();
        });
        EXPECT_EQ(r.end, CaptureEnd::LineFailed);
        EXPECT_EQ(r.error, "the SocketCAN interface vcan0: the interface is gone");
        EXPECT_EQ(slurp(dir.path() / "lost.log"), "(1.001000) vcan0 09F80102#02\n");
    }
}

TEST(CaptureBus, AFileThatTakesNoMoreEndsIt)
{
    SocketBus bus;
    bus.send(0x09F80102 | CAN_EFF_FLAG, {3});
    CaptureFile file;
    ASSERT_EQ(file.open("/dev/full"), "");
    const CaptureResult r = capture_bus(bus.channel(), file, quick(60s), nullptr, {});
    // The frame is accepted from the bus and fails on its way to the file, which has to end the
    // capture long before its 60 s.
    EXPECT_EQ(r.end, CaptureEnd::WriteFailed);
    EXPECT_EQ(r.error, "cannot write /dev/full: No space left on device");
}

} // namespace
