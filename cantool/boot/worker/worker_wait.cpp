#include "cantool/boot/worker/worker_wait.h"

#include "cantool/boot/worker/tusb_can.h"

#include <thread>

using namespace std::chrono;

void plain_pause(milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

namespace {

// One command out and its answer back, at worst.
milliseconds one_exchange(const Timing& t)
{
    const milliseconds lines = 25 * t.line_pause + 2 * t.io_limit;
    const milliseconds answer = std::max(t.silence_poll_limit, t.settle_poll_limit + t.settle_empty_poll_limit) *
                                (t.poll_pause + milliseconds(1));
    return lines + answer + t.read_failure_pause;
}

} // namespace

milliseconds search_limit(const Timing& t)
{
    const milliseconds one_try = 10 * t.line_pause + 3 * t.baud_change_pause + t.boot_request_pause_single +
                                 t.boot_start_pause + one_exchange(t);
    return 10 * one_try + 2 * t.wait_slack;
}

milliseconds single_request_limit(const Timing& t)
{
    // Every command is retried like a block.
    return (t.block_retry_limit + 2) * one_exchange(t) + 2 * t.baud_change_pause + t.wait_slack;
}

milliseconds stall_limit(const Timing& t)
{
    return (t.block_retry_limit + 2) * one_exchange(t) + t.wait_slack;
}

bool wait_worker(TUSB_CAN& worker, milliseconds limit, const PauseFn& pause, const std::function<void()>& tick)
{
    // Woken by the worker's end of the request (its idle signal); between
    // two wake-ups at most 50 ms, for the stall bound, the caller's pause
    // (where a closing window cancels) and its tick (progress lines).
    constexpr milliseconds step{50};
    auto last_move = steady_clock::now();
    std::uint32_t last_address = worker.position();
    for (;;) {
        // At every wake-up, the last one too: a stop asked meanwhile is seen there.
        const bool idle = worker.wait_idle(step);
        pause(milliseconds(0));
        if (tick) tick();
        if (idle) return true;
        const std::uint32_t address = worker.position();
        if (address != last_address) {
            last_address = address;
            last_move = steady_clock::now();
        } else if (steady_clock::now() - last_move > limit) {
            worker.stop();
            return false;
        }
    }
}

AwaitedRequest await_request(TUSB_CAN& worker, milliseconds limit, const PauseFn& pause,
                             const std::function<void()>& tick)
{
    AwaitedRequest a;
    const bool ended = wait_worker(worker, limit, pause, tick);
    a.result = worker.result();
    if (!ended) {
        a.line_failed = true;
        a.error = "the converter did not finish the request in time";
    } else if (a.result.outcome == RequestOutcome::PortError) {
        a.line_failed = true;
        a.error = a.result.error;
    }
    return a;
}

bool wait_connected(TUSB_CAN& worker, milliseconds limit, const PauseFn& pause)
{
    const auto end = steady_clock::now() + limit;
    while (!worker.wait_open(milliseconds(0))) {
        if (steady_clock::now() >= end) return false;
        pause(milliseconds(10));
    }
    return true;
}
