/*
 * Drives a Linux CAN interface through a raw socket. Frames are translated between CanFrame and
 * the kernel's can_frame, and every read and write is non-blocking, so waiting happens only in
 * wait_readable. The socket has no say over the bus speed: that goes through the BitRateSetter,
 * which either finds the interface already running at the wanted rate or stops, sets and restarts
 * it. open_socketcan binds the socket without touching the rate, so open() has to follow before
 * the bus is known to run at it. A full transmit queue is counted for take_send_failure, while
 * other socket errors are thrown as LinkError.
 */
#include "cantool/can/socketcan_channel.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/can.h>
#include <linux/can/raw.h>

#include "cantool/link/serial_port.h"
#include "cantool/link/trace.h"
#include "common/bytes.h"

#ifdef ORCH_HAVE_LIBSOCKETCAN
#include <libsocketcan.h>
#endif

namespace {
// The bootloader's answers: 29-bit identifier 020559FF.
constexpr std::uint32_t kAnswerIdentifier = 0x020559FF;
} // namespace

std::string socketcan_frame_text(const CanFrame& frame)
{
    // The digit count tells the two identifier kinds apart: 0x123 is written "123" as an 11-bit
    // identifier and "00000123" as a 29-bit one.
    std::string text = frame.extended ? hex_upper(frame.id & kExtendedIdMask, 8) : hex_upper(frame.id & 0x7FF, 3);
    text += '#';
    for (std::size_t i = 0; i < std::min<std::size_t>(frame.length, 8); ++i) text += hex_upper(frame.data[i], 2);
    return text;
}

SocketCanChannel::SocketCanChannel(int fd, std::string interface, BitRateSetter set_rate, const Timing& timing,
                                   const std::atomic<bool>* cancel, LinkClock& clock)
    : CanChannel(timing, cancel, clock), fd_(fd), interface_(std::move(interface)), set_rate_(std::move(set_rate))
{
}

SocketCanChannel::~SocketCanChannel()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string SocketCanChannel::describe() const
{
    return "the SocketCAN interface " + interface_;
}

void SocketCanChannel::open(std::uint32_t bit_rate)
{
    check_cancel();
    // The rate set last is remembered, so asking for it again costs no restart of the interface.
    // It is stored only after the setter succeeded; a failed attempt is therefore tried again on
    // the next call.
    if (bit_rate == bit_rate_) return;
    const std::string why = set_rate_ ? set_rate_(bit_rate) : std::string("no way to set its bit rate");
    if (trace_) trace_->note(describe() + ": bit rate " + std::to_string(bit_rate) + (why.empty() ? ": set" : ": " + why));
    if (!why.empty()) throw LinkError(why);
    bit_rate_ = bit_rate;
}

void SocketCanChannel::send(const CanFrame& frame)
{
    check_cancel();
    // Zeroing the whole structure first keeps stray stack bytes out of its padding and reserved
    // fields.
    can_frame cf{};
    cf.can_id = frame.extended ? ((frame.id & CAN_EFF_MASK) | CAN_EFF_FLAG) : (frame.id & CAN_SFF_MASK);
    // Eight data bytes go out whatever frame.length says.
    cf.can_dlc = 8;
    std::memcpy(cf.data, frame.data.data(), 8);
    // Traced before the attempt, so a frame the queue then refuses also stands in the trace.
    if (trace_) trace_->sent(socketcan_frame_text(frame));
    // MSG_DONTWAIT makes a full queue return at once instead of blocking, and MSG_NOSIGNAL turns a
    // closed peer into an EPIPE error instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd_, &cf, sizeof cf, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(sizeof cf)) return;
    // A full queue shows up as EAGAIN when the socket's own buffer is full and as ENOBUFS when the
    // interface's queue is. Both pass with time, so the frame is counted and dropped here without
    // a throw.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
        ++refused_;
        return;
    }
    throw LinkError(describe() + ": " + (n < 0 ? std::strerror(errno) : "a frame went out short"), n < 0 ? errno : 0);
}

std::string SocketCanChannel::take_send_failure()
{
    // Reading the count also clears it: after three refused frames the first call reports "3
    // frames" and the next returns empty text.
    if (refused_ == 0) return {};
    const std::string text = describe() + " did not take " + std::to_string(refused_) +
                             (refused_ == 1 ? " frame" : " frames") + " (its transmit queue is full)";
    refused_ = 0;
    return text;
}

std::size_t SocketCanChannel::take(std::vector<CanFrame>& out)
{
    // Counts bytes, not frames, and includes messages skipped below, so the result can be above
    // zero although nothing was added to out.
    std::size_t taken = 0;
    // At most kMaxFrames a call, so that a caller taking them in turns (a
    // capture) never loses one to the cap below.
    for (std::size_t i = 0; i < kMaxFrames; ++i) {
        can_frame cf{};
        const ssize_t n = ::recv(fd_, &cf, sizeof cf, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // An interrupted read is tried again, but uses up one of the kMaxFrames rounds.
            if (errno == EINTR) continue;
            throw LinkError(describe() + ": " + std::strerror(errno), errno);
        }
        if (n == 0) throw LinkError(describe() + ": the interface is gone", EIO);
        taken += static_cast<std::size_t>(n);
        // Remote requests and error frames carry no data for the caller, and a message of another
        // size is no classic CAN frame.
        if (n != static_cast<ssize_t>(sizeof cf) || (cf.can_id & (CAN_RTR_FLAG | CAN_ERR_FLAG))) continue;
        CanFrame frame;
        frame.extended = (cf.can_id & CAN_EFF_FLAG) != 0;
        // The kernel keeps its flags in the top bits of the identifier, so they are masked off:
        // 820559FF becomes 020559FF with extended set.
        frame.id = cf.can_id & (frame.extended ? CAN_EFF_MASK : CAN_SFF_MASK);
        frame.length = static_cast<std::uint8_t>(std::min<std::size_t>(cf.can_dlc, 8));
        std::memcpy(frame.data.data(), cf.data, frame.length);
        if (trace_) trace_->received(socketcan_frame_text(frame));
        if (out.size() < kMaxFrames) out.push_back(frame);
    }
    return taken;
}

bool SocketCanChannel::wait_readable(std::chrono::microseconds limit)
{
    precise_wake_ups();
    pollfd p{fd_, POLLIN, 0};
    // The limit is split into whole seconds and nanoseconds: 1500000 µs gives 1 s and 500000000
    // ns.
    timespec t{static_cast<time_t>(limit.count() / 1000000), static_cast<long>(limit.count() % 1000000) * 1000};
    const int r = ::ppoll(&p, 1, &t, nullptr);
    // A hang-up or socket error also counts as readable, so that the next recv meets it and take()
    // can throw. A timeout or an interrupted wait gives false.
    return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

namespace {
bool has_net_admin()
{
    // CapEff of this process: bit 12 is CAP_NET_ADMIN.
    std::ifstream status("/proc/self/status");
    // The value is hexadecimal without a prefix: 0000000000001000 has just bit 12 set and gives
    // true. If the file cannot be read or lacks the line, the capability counts as absent.
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("CapEff:")) continue;
        const unsigned long long caps = std::stoull(line.substr(7), nullptr, 16);
        return (caps >> 12) & 1;
    }
    return false;
}

std::string ip_link_advice(const std::string& interface, std::uint32_t bit_rate)
{
    return "setting " + interface + "'s bit rate to " + std::to_string(bit_rate) +
           " bit/s needs CAP_NET_ADMIN, which this program lacks (the update changes the rate twice: the device's "
           "rate for the boot request, then 1000000 bit/s for the bootloader). Give it the capability "
           "(sudo setcap cap_net_admin+ep CAN_40918_Update), or, for a device already in its bootloader or running "
           "at 1000000 bit/s, set the rate yourself and give that rate as BAUD:\n"
           "  sudo ip link set " + interface + " down\n"
           "  sudo ip link set " + interface + " type can bitrate " + std::to_string(bit_rate) + "\n"
           "  sudo ip link set " + interface + " up";
}
} // namespace

std::optional<bool> interface_up(const std::string& interface, const std::filesystem::path& net)
{
    std::ifstream file(net / interface / "flags");
    unsigned long flags = 0;
    // Reading with std::hex accepts the "0x" prefix. IFF_UP is the lowest bit, so 0x1003 means up
    // and 0x1002 down.
    if (!(file >> std::hex >> flags)) return std::nullopt;
    return (flags & IFF_UP) != 0;
}

std::string rate_refusal_words(const std::string& interface, std::uint32_t bit_rate, const std::filesystem::path& net)
{
    // An empty optional is not equal to false, so unreadable flags add no claim that the interface
    // is down.
    const std::string down = interface_up(interface, net) == false ? interface + " is down; " : "";
    return down + ip_link_advice(interface, bit_rate);
}

BitRateSetter netlink_bit_rate(const std::string& interface)
{
    // The name is captured by copy because the setter outlives this call inside the channel.
    return [interface](std::uint32_t bit_rate) -> std::string {
#ifdef ORCH_HAVE_LIBSOCKETCAN
        can_bittiming bt{};
        int state = 0;
        // The matching rate alone is not enough: an interface that is stopped or bus-off at that
        // rate still has to be restarted. This test comes before the capability check, so an
        // interface already set up by hand works without CAP_NET_ADMIN.
        if (can_get_bittiming(interface.c_str(), &bt) == 0 && bt.bitrate == bit_rate &&
            can_get_state(interface.c_str(), &state) == 0 && state == CAN_STATE_ERROR_ACTIVE)
            return {};
        if (!has_net_admin()) return rate_refusal_words(interface, bit_rate);
        // The order matters: the kernel refuses new bit timing while the interface is up. The
        // first failing call ends the chain.
        if (can_do_stop(interface.c_str()) != 0 || can_set_bitrate(interface.c_str(), bit_rate) != 0 ||
            can_do_start(interface.c_str()) != 0)
            return interface + ": the bit rate could not be set to " + std::to_string(bit_rate) + " bit/s (" +
                   std::strerror(errno) + ")";
        return {};
#else
        if (!has_net_admin()) return rate_refusal_words(interface, bit_rate);
        return interface + ": this program was built without libsocketcan, so it cannot set the bit rate to " +
               std::to_string(bit_rate) + " bit/s itself";
#endif
    };
}

std::unique_ptr<CanChannel> open_socketcan(const std::string& interface, const Timing& timing,
                                           const std::atomic<bool>* cancel, LinkClock& clock, bool every_frame)
{
    const unsigned index = ::if_nametoindex(interface.c_str());
    if (index == 0) throw LinkError("socketcan:" + interface + ": no such network interface", ENODEV);
    std::ifstream type("/sys/class/net/" + interface + "/type");
    int kind = 0;
    // Only a type that was read and differs is refused; if the file cannot be read, the socket
    // calls below decide.
    if (type >> kind && kind != 280) throw LinkError("socketcan:" + interface + ": not a CAN interface", ENODEV);
    const int fd = ::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
    if (fd < 0)
        throw LinkError("socketcan:" + interface + ": this system offers no SocketCAN sockets (" +
                            std::strerror(errno) + "; is the can_raw module loaded?)",
                        errno);
    // Only the bootloader's answers come in: other traffic on the bus stays out.
    can_filter filter{kAnswerIdentifier | CAN_EFF_FLAG, CAN_EFF_MASK | CAN_EFF_FLAG};
    // A frame passes when its identifier and the filter's agree under the mask. CAN_EFF_FLAG is
    // part of the mask, so an 11-bit frame cannot match. Set before bind, so that no other traffic
    // is queued in between.
    if (!every_frame) ::setsockopt(fd, SOL_CAN_RAW, CAN_RAW_FILTER, &filter, sizeof filter);
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = static_cast<int>(index);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, since close may overwrite errno.
        const int e = errno;
        ::close(fd);
        throw LinkError("socketcan:" + interface + ": " + std::strerror(e), e);
    }
    // From here the channel owns the socket and closes it in its destructor.
    return std::make_unique<SocketCanChannel>(fd, interface, netlink_bit_rate(interface), timing, cancel, clock);
}
