#pragma once
#include <chrono>

// Where the link's pauses and reply waits take their time from. The
// programs run on the steady clock; a test hands in a clock it moves
// itself, so that waits of seconds are checked exactly and at once.
class LinkClock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~LinkClock() = default;
    virtual time_point now() const = 0;
    // Lets `d` pass: the steady clock sleeps.
    virtual void sleep_for(duration d) = 0;
};

// The steady clock, shared by every link of the program. Its sleeps end
// on time to the microsecond (see precise_wake_ups).
LinkClock& steady_link_clock();

// Asks the kernel to wake the calling thread on time: its sleeps and poll
// timeouts end to the microsecond (by default Linux lets them run up to 50 us
// late, which stretches the adaptive pace's gaps of one CAN frame time,
// 131 us, by a third), and it asks for a short time slice, so that on a busy
// machine a wake-up need not wait out another program's slice. Once per
// thread; the later calls cost nothing.
void precise_wake_ups();
