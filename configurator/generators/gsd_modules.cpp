/*
 * Cuts a project's input and output data into GSD modules, as blocks or as one module per listed
 * frame, and numbers them for the GSD writer.
 */
#include "configurator/generators/gsd_modules.h"

namespace {

constexpr std::int64_t kBlockBytes = 64;

// Full 64-byte blocks, then one with the remaining 1 to 64 bytes: 130 gives 64, 64 and 2, while
// 128 gives 64 and 64 with no empty block behind.
std::vector<std::int64_t> blocks_of(std::int64_t length)
{
    std::vector<std::int64_t> blocks;
    if (length <= 0) return blocks;
    const std::int64_t count = (length + kBlockBytes - 1) / kBlockBytes;
    blocks.assign(static_cast<std::size_t>(count - 1), kBlockBytes);
    blocks.push_back(length - kBlockBytes * (count - 1));
    return blocks;
}

} // namespace

std::vector<GsdModule> gsd_modules(const GsdData& d)
{
    std::vector<std::int64_t> inputs, outputs;
    if (d.Module_Per_Frame == 0) {
        inputs = blocks_of(d.Input_Length);
        outputs = blocks_of(d.Output_Length);
    } else if (d.Module_Per_Frame == 1) {
        inputs = d.Input_Modules;
        outputs = d.Output_Modules;
    } // any other setting describes no module

    std::vector<GsdModule> modules;
    std::int64_t port = 1;
    for (const bool input : {true, false}) {
        // The first byte starts again at 0 for the outputs, but the port runs on.
        std::int64_t first = 0;
        for (const std::int64_t length : input ? inputs : outputs) {
            GsdModule m{input, port, first, length};
            // Storing length − 1 lets one byte carry 1 to 256. Larger values lose their high bits
            // here, which is why gsd_text checks length and count before writing.
            m.config = {static_cast<std::uint8_t>(input ? 0x42 : 0x82), static_cast<std::uint8_t>((length - 1) & 0xFF),
                        0x00, static_cast<std::uint8_t>(port & 0xFF)};
            modules.push_back(m);
            first += length;
            ++port;
        }
    }
    return modules;
}
