#pragma once
#include "devsim/protocol_lines.h"
#include "devsim/simulator.h"

#include <gtest/gtest.h>

namespace devsim_test {

// A simulator driven with a clock of our own: nothing here waits.
class SimFixture {
public:
    explicit SimFixture(devsim::SimulatorOptions options = {}) : sim(options) {}

    std::string send(const std::string& lines)
    {
        sim.receive(lines, now);
        return sim.take_output(now);
    }

    // Set-up at the device's rate, boot request, then 1 Mbit/s.
    void enter_boot(const std::string& rate_digits = "0003D090")
    {
        send(setup_lines(rate_digits) + boot_request_lines() + kFastRate);
    }

    std::vector<Report> command(const std::string& text) { return reports(send(command_lines(text))); }

    devsim::Simulator sim;
    devsim::Simulator::Clock::time_point now{};
};

inline std::vector<std::uint8_t> bytes_0_to(unsigned n)
{
    std::vector<std::uint8_t> v;
    for (unsigned i = 0; i < n; ++i) v.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    return v;
}

} // namespace devsim_test
