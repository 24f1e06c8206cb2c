#include "cantool/link/link_clock.h"

#include <cstdint>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
class SteadyLinkClock final : public LinkClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(duration d) override
    {
        precise_wake_ups();
        std::this_thread::sleep_for(d);
    }
};
} // namespace

#if defined(__linux__)
namespace {
// The scheduler's time slice this thread asks for (the smallest it grants).
constexpr std::uint64_t Short_Slice_Ns = 100000;

// The kernel's struct sched_attr (its first version; <linux/sched/types.h>
// cannot be included beside <sched.h>).
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t sched_policy;
    std::uint64_t sched_flags;
    std::int32_t sched_nice;
    std::uint32_t sched_priority;
    std::uint64_t sched_runtime;
    std::uint64_t sched_deadline;
    std::uint64_t sched_period;
};

void ask_for_prompt_wake_ups()
{
    // Timer slack: 1 ns is the smallest the kernel takes (0 would mean "the
    // process default" again).
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // A short slice: since Linux 6.12 a thread that asks for one may take the
    // processor from a longer-running one when it wakes, instead of waiting
    // out that one's slice (milliseconds on a busy machine, each a frame gap
    // a hundred times too long). It gives no larger share of the processor
    // and needs no privilege; older kernels ignore it. The policy and nice
    // value stay as they are.
    SchedAttr attr{};
    if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0 || attr.sched_policy != SCHED_OTHER) return;
    attr.size = sizeof attr;
    attr.sched_flags = 0;
    attr.sched_runtime = Short_Slice_Ns;
    ::syscall(SYS_sched_setattr, 0, &attr, 0);
}
} // namespace
#endif

void precise_wake_ups()
{
#if defined(__linux__)
    static thread_local const bool asked = (ask_for_prompt_wake_ups(), true);
    (void)asked;
#endif
}

LinkClock& steady_link_clock()
{
    static SteadyLinkClock clock;
    return clock;
}
