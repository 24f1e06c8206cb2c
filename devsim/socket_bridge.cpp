/*
 * Carries frames between a socket and a simulator that speaks SLCAN text, on a thread of its own.
 * run() turns received frames into T lines and gives the simulator's output to to_socket(), which
 * turns T lines back into frames. mutex_ keeps run() and set_bit_rate() from using the simulator
 * at once. Until set_bit_rate() opens the channel, frames from the socket are refused.
 */
#include "devsim/socket_bridge.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/can.h>

namespace devsim {

namespace {
SimulatorOptions behind_slcan(SimulatorOptions options)
{
    // The device is reached through the SLCAN adapter's lines: each frame
    // from the socket becomes a "T" line, each "T" line out a frame.
    options.slcan = true;
    // With a caller's refuse_all, S and O would be refused and the channel would stay closed.
    options.slcan_options = {};
    return options;
}

// The index becomes the S digit, so the order must match the table in slcan.cpp: 250000 at index 5
// gives S5.
constexpr std::array<std::uint32_t, 9> kRates = {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000, 1000000};
} // namespace

SocketBridge::SocketBridge(int fd, SimulatorOptions options) : fd_(fd), sim_(behind_slcan(std::move(options)))
{
    // If this fails, both ends stay -1; ppoll() skips negative descriptors and run() sees stop_
    // after its next timeout.
    if (::pipe(wake_) == 0)
        for (int p : wake_) ::fcntl(p, F_SETFL, ::fcntl(p, F_GETFL) | O_NONBLOCK);
    sim_.start_traffic(Simulator::Clock::now());
    thread_ = std::thread([this] { run(); });
}

SocketBridge::~SocketBridge()
{
    stop();
    for (int p : wake_)
        if (p >= 0) ::close(p);
}

void SocketBridge::stop()
{
    // Only the first call goes on, so the destructor can follow an explicit stop() without closing
    // fd_ twice.
    if (stop_.exchange(true)) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
}

bool SocketBridge::set_bit_rate(std::uint32_t bit_rate)
{
    const auto at = std::find(kRates.begin(), kRates.end(), bit_rate);
    if (at == kRates.end()) return false;
    std::lock_guard lock(mutex_);
    const auto now = Simulator::Clock::now();
    const std::string code = "S" + std::to_string(at - kRates.begin());
    // S is refused while the channel is open, so it is closed first.
    sim_.receive(sim_.slcan().is_open() ? "C\r" + code + "\rO\r" : code + "\rO\r", now);
    sim_.take_output(now); // the adapter's own answers: nobody reads them
    return true;
}

void SocketBridge::to_socket(const std::string& text)
{
    // An unfinished line waits in partial_ for the next call.
    partial_ += text;
    for (auto end = partial_.find_first_of("\r\a"); end != std::string::npos; end = partial_.find_first_of("\r\a")) {
        const std::string line = partial_.substr(0, end);
        partial_.erase(0, end + 1);
        // "T" + 8 identifier digits + "8" + 16 data digits: a frame; the rest are acknowledgements.
        CanFrame frame;
        if (line.size() != 26 || line[0] != 'T' || !parse_hex_upper(line.substr(1, 8), frame.id) ||
            !parse_data_digits(line.substr(10, 16), frame.data))
            continue;
        can_frame cf{};
        cf.can_id = (frame.id & CAN_EFF_MASK) | CAN_EFF_FLAG;
        cf.can_dlc = 8;
        std::memcpy(cf.data, frame.data.data(), 8);
        [[maybe_unused]] const ssize_t n = ::send(fd_, &cf, sizeof cf, MSG_NOSIGNAL);
    }
}

void SocketBridge::run()
{
    while (!stop_.load()) {
        std::chrono::nanoseconds timeout = std::chrono::milliseconds(10);
        {
            std::lock_guard lock(mutex_);
            // Output already due gives no wait, output due in 3 ms a wait of 3 ms, and 10 ms is
            // the most.
            if (const auto due = sim_.next_due())
                timeout = std::clamp<std::chrono::nanoseconds>(*due - Simulator::Clock::now(), {}, timeout);
        }
        const timespec wait{0, static_cast<long>(timeout.count())};
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::ppoll(fds, 2, &wait, nullptr) < 0 && errno != EINTR) return;
        std::lock_guard lock(mutex_);
        for (;;) {
            can_frame cf{};
            const ssize_t n = ::recv(fd_, &cf, sizeof cf, MSG_DONTWAIT);
            if (n == 0) return; // the tool's end closed
            if (n < 0) break;
            if (n != static_cast<ssize_t>(sizeof cf) || !(cf.can_id & CAN_EFF_FLAG)) continue;
            std::array<std::uint8_t, 8> data{};
            // The T line carries 8 data bytes, so a frame of length 3 gets five zero bytes added.
            std::memcpy(data.data(), cf.data, std::min<std::size_t>(cf.can_dlc, 8));
            sim_.receive("T" + hex_upper(cf.can_id & CAN_EFF_MASK, 8) + "8" + data_digits(data) + "\r",
                         Simulator::Clock::now());
        }
        to_socket(sim_.take_output(Simulator::Clock::now()));
    }
}

} // namespace devsim
