// The text work behind every 64-byte block the update tool sends: the
// command text with its check, and the frame lines that carry it. A firmware
// image of several hundred kilobytes means thousands of blocks.
#include "cantool/boot/protocol/command_text.h"
#include "cantool/link/converter_text.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

void BM_WriteBlockLines(benchmark::State& state)
{
    std::vector<std::uint8_t> block(64);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    std::uint32_t address = 0x8000;
    for (auto _ : state) {
        const std::string text = write_command_text(0, address, 0x02, block);
        auto lines = command_frame_lines(text, text.size());
        benchmark::DoNotOptimize(lines);
        address += 64;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteBlockLines);

void BM_UnpackReadAnswer(benchmark::State& state)
{
    for (auto _ : state) {
        auto text = unpack_chars("3034313030303030");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_UnpackReadAnswer);

} // namespace
