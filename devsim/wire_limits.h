#pragma once
#include "devsim/wire_options.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace devsim {

// What the wire model allows for one image written block by block and read
// back the way the update tool does it: floor(size / 64) + 1 blocks of 64
// bytes at `address`, the last padded with zeros.
//   bare: only the bus time of the frames (commands and answers);
//   best: the model's own time for a host that takes no time at all: each
//         command's lines written at once, the moment the answer before it
//         can be read (serial line, bus, device, programming, latency).
struct TransferLimits {
    std::uint64_t bytes = 0;
    std::uint64_t blocks = 0;
    std::chrono::nanoseconds write_bare{0}, write_best{0};
    std::chrono::nanoseconds read_bare{0}, read_best{0};
    std::string error; // empty when the model carried the whole transfer
};

// slcan: the host speaks to devsim's SLCAN adapter instead of the converter.
TransferLimits transfer_limits(const std::string& image, std::uint32_t address, const WireOptions& wire,
                               bool slcan = false);

// The two lines `devsim --limits` prints ("write ..." and "read ..."), or the error.
std::string limits_text(const TransferLimits& limits);

} // namespace devsim
