#pragma once
#include "devsim/can_bus.h"
#include "devsim/converter.h"
#include "devsim/device.h"
#include "devsim/exchange_times.h"
#include "devsim/n2k_traffic.h"
#include "devsim/slcan.h"
#include "devsim/timeline.h"
#include "devsim/wire_options.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace devsim {

// Faults applied to the bootloader's answers, to try the tool's error paths.
// Counts are 1-based: every Nth answer means answers N, 2N, 3N, ...
struct AnswerFaults {
    std::uint64_t drop_every = 0;     // 0 = never
    std::uint64_t corrupt_every = 0;  // 0 = never
    // Spoiled answers (corrupt_every, corrupt_answers) keep looking right:
    // one hex digit of a read answer's data becomes another hex digit.
    bool corrupt_silent = false;
    std::set<std::uint64_t> drop_answers;    // these answers only
    std::set<std::uint64_t> corrupt_answers; // these answers only
    bool interleave = false;          // frames from other identifiers around the answer frames
    std::chrono::milliseconds delay{0};
    std::optional<std::uint64_t> close_after; // commands, then the line goes away
    std::chrono::milliseconds split_boot_answer{0}; // the in-boot answer's second frame this much later
    std::uint64_t answer_tail = 0;                  // stray answer frames after each read answer ...
    std::chrono::milliseconds answer_tail_delay{30}; // ... this much later
};

struct SimulatorOptions {
    bool device_present = true;
    std::uint32_t device_bit_rate = 250000;
    std::uint32_t protection = 0;
    // The MAC address at 0x78004 (6 bytes); unset: unwritten (FF).
    std::optional<std::uint64_t> mac;
    // The bootloader hears nothing for this long after the boot request,
    // as a real device needs time to restart into it.
    std::chrono::milliseconds boot_start{0};
    // The bootloader misses a frame that comes sooner than this after the
    // last frame it took, as a device that needs slower frames.
    std::chrono::milliseconds strict_pacing{0};
    BootloaderFaults device_faults;
    // Receives one line per event worth telling (--trace); may be empty.
    std::function<void(const std::string&)> trace;
    AnswerFaults answer_faults;
    WireOptions wire;
    // The adapter on the serial line: the converter, or an SLCAN adapter.
    bool slcan = false;
    SlcanOptions slcan_options;
    // Other nodes' NMEA 2000 traffic on the bus at the device's bit rate
    // (N2kTraffic with this seed), from start_traffic() on.
    std::optional<std::uint64_t> n2k_traffic;
};

// Converter and device joined by the bus, with a queue of timed output.
// Time is handed in, so tests can drive it without waiting.
//
// Without the wire model a line acts the moment it arrives and an answer is
// written at once. With it (simulator_wire.cpp) every step takes its time
// on the model's own clock: characters on the serial line, frames waiting
// in the converter's queue and on the bus, the device's FIFO, its time per
// frame and per programmed block, and the USB latency back to the host.
class Simulator {
public:
    using Clock = std::chrono::steady_clock;

    explicit Simulator(const SimulatorOptions& options);

    // Bytes written by the tool on the serial line, received at now.
    void receive(std::string_view bytes, Clock::time_point now);

    // The bus traffic of other nodes (options.n2k_traffic) begins at epoch.
    void start_traffic(Clock::time_point epoch);

    // Everything due by now, as bytes for the serial line.
    std::string take_output(Clock::time_point now);
    // When the next queued output falls due, if any.
    std::optional<Clock::time_point> next_due() const;

    // The close-after fault fired and its last answer has been handed out.
    bool close_due() const { return close_requested_ && queue_.empty() && timeline_.empty(); }

    const SparseMemory& memory() const { return memory_; }
    const Counters& counters() const { return counters_; }
    const Converter& converter() const { return converter_; }
    const Slcan& slcan() const { return slcan_; }
    const Device* device() const { return device_.get(); }

private:
    struct Pending {
        Clock::time_point due;
        std::string text;                  // written as it stands, or
        std::optional<CanFrame> frame;     // reported if the converter hears it then
        bool ends_answer = false;
    };

    using Time = Clock::time_point;

    // A frame reaches the device (at once, or when the wire model's device takes it).
    void on_bus(const CanFrame& frame, std::uint32_t bit_rate);
    void on_converter_frame(const CanFrame& frame, std::uint32_t bit_rate);
    void queue_answer(std::vector<CanFrame> frames, int code, bool programmed);
    void send_answer_part(std::vector<BusFrame> frames, Time ready);
    void trace(const std::string& line) const;
    // Puts the traffic frames due by now on the bus (reported at once, or
    // by the wire model when they end).
    void feed_traffic(Time now);
    void trace_outcome(const CommandOutcome& outcome) const;

    // The wire model.
    void wire_receive(std::string_view bytes, Time now);
    void wire_serial_chunk(const std::string& chunk, Time started);
    void wire_to_bus(const CanFrame& frame, std::uint32_t bit_rate);
    void wire_delivered(const BusFrame& frame);
    void wire_device_next(Time now);
    void wire_device_done();
    void wire_answer(std::vector<BusFrame> frames, Time ready);
    Time wire_to_host(const std::string& text, Time ready, bool ends_answer = false);

    SimulatorOptions options_;
    SparseMemory memory_;
    Counters counters_;
    Converter converter_;
    Slcan slcan_;
    SerialAdapter* adapter_; // one of the two
    std::unique_ptr<Device> device_;
    std::deque<Pending> queue_;
    Clock::time_point now_{};
    std::uint64_t answers_ = 0;
    std::uint64_t commands_ = 0;
    std::uint32_t foreign_seq_ = 0;
    Clock::time_point boot_ready_at_{};
    std::optional<Clock::time_point> last_taken_; // the bootloader's last frame (strict pacing)
    bool close_requested_ = false;
    ExchangeTimes exchanges_{counters_};
    std::optional<N2kTraffic> traffic_;
    Time traffic_epoch_{};
    std::string traffic_text_; // reports of traffic frames not yet handed out

    Timeline timeline_;
    Time wire_epoch_{}; // the tool's first byte
    bool wire_started_ = false;
    CanBus bus_;
    Time serial_in_free_{}, serial_out_free_{};
    bool in_line_ = false;
    Time line_started_{};
    std::deque<BusFrame> rx_fifo_;
    bool device_busy_ = false;
    Time device_free_at_{};
};

} // namespace devsim
