#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cantool/can/can_frame.h"
#include "cantool/link/link_clock.h"
#include "cantool/link/timing.h"

class Trace;

// Thrown out of a pause or a wait when the owner asked the channel to stop
// (the worker is being shut down, or a stop request ends a search).
class LinkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A CAN channel: open at a bit rate, change the bit rate, send frames,
// receive the frames that came until a deadline, close, and say what it is.
// The bootloader protocol speaks through this and nothing else. Every wait
// takes its time from the LinkClock and ends early (LinkCancelled) when the
// owner asks to stop. Exactly one thread uses a channel.
//
// An adapter supplies the primitives (the protected virtuals); the waits
// built on them are the same for every adapter.
class CanChannel {
public:
    using FramesComplete = std::function<bool(std::span<const CanFrame>)>;

    CanChannel(const Timing& timing, const std::atomic<bool>* cancel, LinkClock& clock);
    virtual ~CanChannel() = default;
    CanChannel(const CanChannel&) = delete;
    CanChannel& operator=(const CanChannel&) = delete;

    // "the converter on /dev/ttyUSB0", for messages and the trace.
    virtual std::string describe() const = 0;
    // Sets the adapter up to send and receive at bit_rate (bit/s).
    virtual void open(std::uint32_t bit_rate) = 0;
    // Moves the adapter to another bit rate.
    virtual void set_bit_rate(std::uint32_t bit_rate) = 0;
    // Sets the adapter up to hear the bus at bit_rate without taking part
    // (SLCAN's listen-only "L"); an adapter without such a mode opens as
    // open() does, and is simply given nothing to send.
    virtual void open_listen_only(std::uint32_t bit_rate) { open(bit_rate); }
    // Whether the adapter can be set to the rate at all.
    virtual bool can_set(std::uint32_t bit_rate) const { return bit_rate > 0; }
    // Puts one frame on its way. Throws LinkError when the line takes nothing.
    virtual void send(const CanFrame& frame) = 0;
    // A send the adapter refused since the last call, in words (once);
    // empty when every send was taken.
    virtual std::string take_send_failure() { return {}; }
    // Leaves the bus; the channel is not used afterwards.
    virtual void close() {}

    const Timing& timing() const { return timing_; }
    LinkClock& clock() const { return clock_; }
    // Everything sent and received goes to the trace as well.
    void set_trace(Trace* trace) { trace_ = trace; }
    Trace* trace() const { return trace_; }
    // A second flag that ends pauses and waits as the cancel flag does, for
    // as long as it is set here (a search that may be stopped at any pause);
    // nullptr takes it away.
    void set_interrupt(const std::atomic<bool>* interrupt) { interrupt_ = interrupt; }

    // Pauses, ending early with LinkCancelled when the owner asks to stop.
    void pause(std::chrono::microseconds duration);

    // Drops what waits in both directions. Frames nobody asked for (the late
    // tail of an answer, frames of other devices) are counted as strays and
    // traced. Returns how much was dropped (0: nothing was waiting).
    std::size_t discard();
    // discard(), then the frame.
    void send_alone(const CanFrame& frame);
    // Drops input (as discard) until `until`; returns when input was last
    // dropped (nothing when none came).
    std::optional<LinkClock::time_point> watch(LinkClock::time_point until);
    // Drops input (as discard) until `until` has come and the input has been
    // quiet for `quiet` since the last drop (here or the one at
    // `last_input`, from a watch() before); gives up waiting for quiet
    // silence_quiet_polls poll pauses after `until`, so that a bus that never
    // pauses cannot hold the channel.
    void await_quiet(LinkClock::time_point until, std::chrono::microseconds quiet,
                     std::optional<LinkClock::time_point> last_input = std::nullopt);

    // Collects frames and ends the moment complete(frames) holds. Where it
    // never does: quiet_polls poll pauses without input after some input
    // (0: no such end), more than empty_limit poll pauses without any input,
    // or poll_limit poll pauses in all. Keeps at most max_frames frames.
    std::vector<CanFrame> receive(const FramesComplete& complete, int quiet_polls, int empty_limit, int poll_limit,
                                  std::size_t max_frames = kMaxFrames);
    // Appends to frames what comes within `listen`.
    void listen(std::vector<CanFrame>& frames, std::chrono::microseconds listen);
    // Takes and drops input until it was quiet for silence_quiet_polls poll
    // pauses (bounded by silence_poll_limit), so that the late rest of a
    // failed answer cannot be taken for the start of the next one.
    void drain();
    // For a capture: waits up to `limit` for input, then appends every
    // frame that has come, however many (no kMaxFrames cap). Returns the
    // input taken (0: nothing came).
    std::size_t take_arrived(std::vector<CanFrame>& out, std::chrono::microseconds limit);
    // Frames that came with an answer but do not belong to it.
    void count_strays(long frames);
    long stray_reports() const { return stray_reports_; }

    static constexpr std::size_t kMaxFrames = 400;

protected:
    // Takes what has come: appends the frames complete by now to out and
    // returns how much input was read (bytes or frames; 0: nothing came).
    // Throws LinkError when the line is gone.
    virtual std::size_t take(std::vector<CanFrame>& out) = 0;
    // Waits until input comes or `limit` passed; true when input is waiting.
    virtual bool wait_readable(std::chrono::microseconds limit) = 0;
    // Throws away what waits to go out and what came in but was not taken.
    virtual void drop_pending() = 0;

    void check_cancel() const;

    Timing timing_;
    const std::atomic<bool>* cancel_;
    const std::atomic<bool>* interrupt_ = nullptr;
    LinkClock& clock_;
    Trace* trace_ = nullptr;
    long stray_reports_ = 0;
};
