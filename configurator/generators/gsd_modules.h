#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "configurator/generators/gsd_generator.h"

// The modules a GSD file offers, in writing order (inputs, then outputs):
// blocks of 64 bytes, or one module per frame. The data map and the
// commissioning report show the same modules the GSD file describes.
struct GsdModule {
    bool input = true;
    std::int64_t port = 0;   // 1, 2, … over inputs and outputs together
    std::int64_t first = 0;  // first byte within its direction's data
    std::int64_t length = 0; // bytes
    // Identifier bytes of the module line: 0x42 input / 0x82 output, length − 1, 0x00, port.
    std::array<std::uint8_t, 4> config{};
};

std::vector<GsdModule> gsd_modules(const GsdData& data);
