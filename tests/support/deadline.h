#pragma once
#include <chrono>

// The time left until `end` on the steady clock, never below zero: the
// bounded waits of the test helpers count down with it.
inline std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}
