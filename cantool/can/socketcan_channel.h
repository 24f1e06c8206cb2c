#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cantool/can/can_channel.h"

// Sets the bus bit rate of a SocketCAN interface; empty text when done,
// else what stood in the way, in words.
using BitRateSetter = std::function<std::string(std::uint32_t bit_rate)>;

// A SocketCAN socket as a CAN channel: it reads and writes `struct
// can_frame` (29-bit identifiers with CAN_EFF_FLAG, eight bytes) on an open
// socket, so tests can hand it one end of a socketpair(AF_UNIX,
// SOCK_SEQPACKET). The bit rate is the interface's: set_rate changes it.
class SocketCanChannel : public CanChannel {
public:
    // Takes the socket over (closes it at the end).
    SocketCanChannel(int fd, std::string interface, BitRateSetter set_rate, const Timing& timing,
                     const std::atomic<bool>* cancel, LinkClock& clock);
    ~SocketCanChannel() override;

    std::string describe() const override;
    // Throws LinkError with the setter's words when the rate cannot be set.
    void open(std::uint32_t bit_rate) override;
    void set_bit_rate(std::uint32_t bit_rate) override { open(bit_rate); }
    // A frame the socket does not take (its queue is full) is a refused send.
    void send(const CanFrame& frame) override;
    std::string take_send_failure() override;

protected:
    std::size_t take(std::vector<CanFrame>& out) override;
    bool wait_readable(std::chrono::microseconds limit) override;
    void drop_pending() override {}

private:
    int fd_;
    std::string interface_;
    BitRateSetter set_rate_;
    std::uint32_t bit_rate_ = 0;
    int refused_ = 0;
};

// "020559FF#3030303030303030" (candump's notation, as many data bytes as
// the frame carried): a frame in words, for the trace and a capture.
std::string socketcan_frame_text(const CanFrame& frame);

// The bit rate through netlink (libsocketcan): the interface is stopped,
// set and started again; nothing is done when it runs at that rate already.
// Without CAP_NET_ADMIN the words are rate_refusal_words().
BitRateSetter netlink_bit_rate(const std::string& interface);

// Whether a network interface is up, by IFF_UP in its flags under net
// (/sys/class/net/<interface>/flags, e.g. "0x1003"); nothing when they
// cannot be read.
std::optional<bool> interface_up(const std::string& interface,
                                 const std::filesystem::path& net = "/sys/class/net");

// Why this program may not set the interface's rate: that the interface is
// down (when its flags say so), the missing capability (CAP_NET_ADMIN) and
// the `ip link` commands that would set the rate and bring it up.
std::string rate_refusal_words(const std::string& interface, std::uint32_t bit_rate,
                               const std::filesystem::path& net = "/sys/class/net");

// A CAN_RAW socket bound to the interface, with a receive filter for the
// bootloader's answers (every frame of the bus with every_frame, for a
// capture). Throws LinkError when the system has no SocketCAN or the
// interface does not exist.
std::unique_ptr<CanChannel> open_socketcan(const std::string& interface, const Timing& timing,
                                           const std::atomic<bool>* cancel, LinkClock& clock,
                                           bool every_frame = false);
