#include "cantool/link/link_clock.h"

#include <thread>

namespace {
class SteadyLinkClock final : public LinkClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(duration d) override { std::this_thread::sleep_for(d); }
};
} // namespace

LinkClock& steady_link_clock()
{
    static SteadyLinkClock clock;
    return clock;
}
