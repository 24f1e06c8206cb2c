/*
 * Runs the recording loop: each pass checks the stop flag and the deadline, waits briefly for
 * frames, adds them as text to the file's buffer, then flushes and reports progress when their
 * intervals are due. Each break leads to the same closing step, which takes the final elapsed time
 * and finishes the file. The file must come in opened and emptied; the channel stays open for the
 * caller to close.
 */
#include "cantool/listen/capture.h"

#include <algorithm>
#include <vector>

#include "cantool/link/serial_port.h"
#include "cantool/listen/candump_line.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// How long one wait for input may last: a stop is seen within this.
constexpr milliseconds kLookUp{50};
} // namespace

CaptureResult capture_bus(CanChannel& channel, CaptureFile& file, const CaptureSettings& settings,
                          const std::atomic<bool>* stop, const std::function<void(const CaptureCount&)>& progress)
{
    CaptureResult r;
    const auto start = Clock::now();
    const auto end = start + settings.duration;
    auto last_flush = start, last_progress = start;
    std::vector<CanFrame> frames;
    // A null stop means the capture cannot be stopped by flag and runs to its deadline.
    auto stopped = [&] { return stop && stop->load(std::memory_order_acquire); };
    for (;;) {
        if (stopped()) {
            r.end = CaptureEnd::Stopped;
            break;
        }
        const auto now = Clock::now();
        if (now >= end) {
            r.end = CaptureEnd::TimeUp;
            break;
        }
        frames.clear();
        try {
            // The wait is cut to the time left: with 20 ms to go it asks for 20 ms, not 50, so the
            // capture does not overrun its duration by a full wait.
            channel.take_arrived(frames, duration_cast<microseconds>(std::min<Clock::duration>(end - now, kLookUp)));
        } catch (const LinkCancelled&) {
            r.end = CaptureEnd::Stopped;
            break;
        } catch (const LinkError& e) {
            r.end = CaptureEnd::LineFailed;
            r.error = e.what();
            break;
        }
        if (!frames.empty()) {
            // One clock reading serves the whole batch, so frames taken together carry the same
            // time.
            const auto at = settings.wall();
            for (const CanFrame& f : frames) {
                if (f.damaged) {
                    ++r.count.unreadable;
                    continue;
                }
                file.add(candump_line(f, at, settings.interface));
                ++r.count.frames;
            }
        }
        // Checked on every pass, also one that brought no frames, so lines don't sit in the buffer
        // while the bus is silent.
        const auto after = Clock::now();
        if (after - last_flush >= settings.flush_every) {
            last_flush = after;
            if (std::string why = file.flush(); !why.empty()) {
                r.end = CaptureEnd::WriteFailed;
                r.error = std::move(why);
                break;
            }
        }
        if (progress && after - last_progress >= settings.progress_every) {
            last_progress = after;
            r.count.elapsed = duration_cast<milliseconds>(after - start);
            progress(r.count);
        }
    }
    r.count.elapsed = duration_cast<milliseconds>(Clock::now() - start);
    // finish() runs even after a failed flush, to close the file. The first write error then keeps
    // its words, while a new one replaces any other end, LineFailed included.
    if (std::string why = file.finish(); !why.empty() && r.end != CaptureEnd::WriteFailed) {
        r.end = CaptureEnd::WriteFailed;
        r.error = std::move(why);
    }
    return r;
}
