#pragma once
#include <chrono>
#include <functional>

#include "cantool/boot/worker/requests.h"
#include "cantool/link/timing.h"

class TUSB_CAN;

// Waiting for the worker without blocking the caller: `pause` lets a window
// go on painting and answering while the worker runs. Every wait is bounded.

using PauseFn = std::function<void(std::chrono::milliseconds)>;

// Sleeps on the calling thread (for callers without a window).
void plain_pause(std::chrono::milliseconds duration);


// Longest time one device search may take with this pacing (all nine tries
// without an answer), with slack for a loaded machine.
std::chrono::milliseconds search_limit(const Timing& t);
// Longest time a single request of one block (a 16-byte read, an
// internal-data write, go-to-application) may take.
std::chrono::milliseconds single_request_limit(const Timing& t);
// Longest time a block transfer may go without moving to the next block.
std::chrono::milliseconds stall_limit(const Timing& t);

// Waits until the worker is idle: woken by the worker's end of the request,
// and at least every 50 ms; at every wake-up (the last one too) it calls
// `pause(0)` (a window's job may cancel there, a run may notice a stop) and
// `tick()` (if given). A transfer may take as long as it
// keeps moving; the wait gives up once no block went through for `limit`
// (then the worker is stopped so it cannot go on behind the caller's back).
// True when the worker ended the request by itself.
bool wait_worker(TUSB_CAN& worker, std::chrono::milliseconds limit, const PauseFn& pause,
                 const std::function<void()>& tick = {});

// A posted request, waited for with wait_worker: its result, and whether the
// line failed meanwhile (the worker did not end it within `limit`, or the
// port failed), with the words for it.
struct AwaitedRequest {
    RequestResult result;
    bool line_failed = false;
    std::string error; // line_failed: why

    bool ok() const { return !line_failed && result.ok(); }
    bool stopped() const { return !line_failed && result.outcome == RequestOutcome::Stopped; }
};
AwaitedRequest await_request(TUSB_CAN& worker, std::chrono::milliseconds limit, const PauseFn& pause,
                             const std::function<void()>& tick = {});

// Waits until the worker has tried to open its port, at most `limit`.
bool wait_connected(TUSB_CAN& worker, std::chrono::milliseconds limit, const PauseFn& pause);
