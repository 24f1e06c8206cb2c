#pragma once
#include "devsim/simulator.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace devsim {

// The simulated device behind a socket that carries `struct can_frame`
// messages (one end of a socketpair(AF_UNIX, SOCK_SEQPACKET)), the way a
// SocketCAN interface carries the bus: the tool's frames go to the device,
// its answers come back as frames. The bus bit rate is set from outside, as
// an interface's is (set_bit_rate). The same device model, faults and wire
// model as on the pty; runs on its own thread until stop().
class SocketBridge {
public:
    // Takes the socket over.
    SocketBridge(int fd, SimulatorOptions options);
    ~SocketBridge();
    SocketBridge(const SocketBridge&) = delete;
    SocketBridge& operator=(const SocketBridge&) = delete;

    // The interface's bit rate; false for a rate SocketCAN's simulated
    // controller has no setting for.
    bool set_bit_rate(std::uint32_t bit_rate);
    // Ends the thread and closes the socket; the simulator stays to be looked at.
    void stop();
    const Simulator& simulator() const { return sim_; }

private:
    void run();
    void to_socket(const std::string& text);

    int fd_;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    Simulator sim_;
    std::string partial_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace devsim
