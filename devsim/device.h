#pragma once
#include "devsim/bootloader.h"

#include <cstdint>
#include <optional>

namespace devsim {

// The CAN bit rates of the bit-rate indices 1..11 (0 is the search and has none).
std::optional<std::uint32_t> bit_rate_of_index(int index);

// The device on the bus: its application runs at its own bit rate and only
// listens for the boot request; the bootloader listens at 1 Mbit/s.
class Device {
public:
    Device(SparseMemory& memory, Counters& counters, std::uint32_t application_bit_rate,
           BootloaderFaults faults = {});

    // A frame on the bus sent at bit_rate; an outcome when it closed a command.
    std::optional<CommandOutcome> on_frame(const CanFrame& frame, std::uint32_t bit_rate);

    bool in_boot() const { return in_boot_; }
    std::uint32_t application_bit_rate() const { return application_bit_rate_; }

private:
    Counters& counters_;
    std::uint32_t application_bit_rate_;
    Bootloader bootloader_;
    bool in_boot_ = false;
};

} // namespace devsim
