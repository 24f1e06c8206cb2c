/*
 * Steps the clock from one due action to the next in time order, so an action sees now() at its
 * own time, or later if it was already overdue.
 */
#include "support/link/manual_clock.h"

void ManualClock::advance_to(time_point t)
{
    while (!actions_.empty() && actions_.begin()->first <= t) {
        const auto first = actions_.begin();
        if (first->first > now_) now_ = first->first;
        auto action = std::move(first->second);
        // The entry goes before the action runs, so an action may itself call at() or move the
        // clock without being run twice.
        actions_.erase(first);
        action();
    }
    if (t > now_) now_ = t;
}

void ManualClock::at(duration since_origin, std::function<void()> action)
{
    actions_.emplace(origin() + since_origin, std::move(action));
}
