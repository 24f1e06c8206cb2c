// The SocketCAN channel end to end without AF_CAN: the tool's side reads and
// writes struct can_frame on one end of a socketpair(AF_UNIX,
// SOCK_SEQPACKET), devsim's device serves the other end. The bootloader
// finds the device, writes a block, reads it back and starts the
// application, through one fault at a time.
#include "cantool/boot/worker/bootloader.h"
#include "cantool/boot/protocol/device_map.h"
#include "cantool/can/socketcan_channel.h"
#include "cantool/link/serial_port.h"
#include "devsim/socket_bridge.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

struct Case {
    const char* name;
    std::function<void(devsim::SimulatorOptions&)> fault = {};
    bool rate_allowed = true;
    int retries_at_least = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SocketCan : public ::testing::TestWithParam<Case> {};

// Asks again, up to three times, as the worker does.
template <typename Send, typename Answer>
bool with_retries(Send send, Answer answer, int& retries)
{
    for (int k = 0; k < 3; ++k) {
        send();
        if (answer()) return true;
        ++retries;
    }
    return false;
}

TEST_P(SocketCan, UpdatesTheDeviceOrStopsBeforeAnyFrame)
{
    const Case& c = GetParam();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    devsim::SimulatorOptions options;
    options.device_bit_rate = 250000;
    if (c.fault) c.fault(options);
    devsim::SocketBridge bridge(pair[1], options);
    std::vector<std::uint32_t> rates;
    auto set_rate = [&](std::uint32_t rate) -> std::string {
        if (!c.rate_allowed) return "setting vcan9's bit rate needs CAP_NET_ADMIN";
        rates.push_back(rate);
        return bridge.set_bit_rate(rate) ? std::string() : "no such rate";
    };
    Timing timing = Timing::fast();
    SocketCanChannel channel(pair[0], "vcan9", set_rate, timing, nullptr, steady_link_clock());
    EXPECT_EQ(channel.describe(), "the SocketCAN interface vcan9");
    Bootloader boot(channel);

    if (!c.rate_allowed) {
        EXPECT_THROW(boot.Search_Slave(8), LinkError);
        bridge.stop();
        EXPECT_EQ(bridge.simulator().counters().frames_sent, 0u);
        return;
    }
    ASSERT_EQ(boot.Search_Slave(8), 8);
    // Set up at the device's rate, the question whether it is in its bootloader
    // at 1 Mbit/s, the boot request at its rate, the bootloader at 1 Mbit/s.
    EXPECT_EQ(rates, (std::vector<std::uint32_t>{250000, 1000000, 250000, 1000000}));
    int retries = 0;
    for (std::size_t i = 0; i < 64; ++i) boot.buf_rd[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::array<std::uint8_t, 129> written = boot.buf_rd;
    ASSERT_TRUE(with_retries([&] { boot.Write_Write_Command(0, 0x8000, kCmdWriteMemory, 64); },
                             [&] { return boot.Wait_Responce_Write_CMD(); }, retries));
    boot.buf_rd.fill(0);
    ASSERT_TRUE(with_retries([&] { boot.Write_Read_Command(0, 0x8000, kCmdReadMemory, 64); },
                             [&] { return boot.Wait_Responce_Read_CMD(64); }, retries));
    EXPECT_TRUE(std::equal(written.begin(), written.begin() + 64, boot.buf_rd.begin()));
    boot.GO_TO_APP();
    std::this_thread::sleep_for(50ms);
    bridge.stop();
    EXPECT_GE(retries, c.retries_at_least);
    EXPECT_EQ(bridge.simulator().counters().go_to_app, 1u);
    EXPECT_EQ(bridge.simulator().memory().read(0x8000), written[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SocketCan,
    ::testing::Values(Case{"Clean"},
                      // Answers: 1 the in-boot query, 2 the write, 3 the read.
                      Case{"LostAnswer", [](devsim::SimulatorOptions& o) { o.answer_faults.drop_answers = {2}; }, true, 1},
                      Case{"GarbledAnswer", [](devsim::SimulatorOptions& o) { o.answer_faults.corrupt_answers = {3}; },
                           true, 1},
                      Case{"RateChangeNotAllowed", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SocketCanChannel, AFrameTheSocketDoesNotTakeIsARefusedSend)
{
    // Nobody reads the far end: once its queue is full the socket takes no
    // more frames, and each is told as a refused send, not an error.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    SocketCanChannel channel(pair[0], "vcan9", [](std::uint32_t) { return std::string(); }, Timing::fast(), nullptr,
                             steady_link_clock());
    channel.open(1000000);
    EXPECT_EQ(channel.take_send_failure(), "");
    std::string refused;
    for (int i = 0; i < 100000 && refused.empty(); ++i) {
        channel.send(CanFrame{0x02055000, {}});
        refused = channel.take_send_failure();
    }
    EXPECT_EQ(refused, "the SocketCAN interface vcan9 did not take 1 frame (its transmit queue is full)");
    // The far end gone: an error of the line, not a refusal.
    ::close(pair[1]);
    EXPECT_THROW(
        {
            for (int i = 0; i < 100000; ++i) channel.send(CanFrame{0x02055000, {}});
        },
        LinkError);
}

} // namespace
