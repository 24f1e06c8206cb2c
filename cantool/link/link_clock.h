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

// The steady clock, shared by every link of the program.
LinkClock& steady_link_clock();
