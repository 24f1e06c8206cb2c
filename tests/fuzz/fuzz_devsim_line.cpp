// Garbage on the command lines sent to devsim never crashes it.
#include "devsim/simulator.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    devsim::SimulatorOptions options;
    devsim::Simulator sim(options);
    const auto now = devsim::Simulator::Clock::now();
    sim.receive(std::string_view(reinterpret_cast<const char*>(data), size), now);
    (void)sim.take_output(now + std::chrono::hours(1));
    return 0;
}
