#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cantool/link/serial_port.h"
#include "support/link/manual_clock.h"

// A serial port in memory whose far side is played by a script, on a
// ManualClock. What the far side says arrives at its time on that clock;
// waiting for input moves the clock to the next arrival (or by the whole
// wait when nothing comes), so every wait of the link is exact and takes
// no real time.
class ScriptedPort final : public SerialPort {
public:
    using duration = LinkClock::duration;
    using time_point = LinkClock::time_point;

    // A far side with a mind of its own (a simulated converter): told what
    // the link writes, asked for what it said by a time.
    class FarSide {
    public:
        virtual ~FarSide() = default;
        virtual void hear(std::string_view bytes, time_point now) = 0;
        virtual std::string said_by(time_point now) = 0;
        virtual std::optional<time_point> next_due() const = 0;
    };

    explicit ScriptedPort(ManualClock& clock, FarSide* far_side = nullptr) : clock_(clock), far_(far_side) {}

    // The far side says `bytes` at `at` after the clock's origin.
    void say_at(duration at, std::string bytes);
    // ... `delay` after the link's next write that contains `heard` (once).
    void reply(std::string heard, duration delay, std::string bytes);
    // Everything the link wrote, in order.
    const std::string& written() const { return written_; }
    // The line goes, as a pulled converter: every later call fails with LinkError.
    void hang_up() { hung_up_ = true; }
    // The far side takes nothing more: writes end as if their limit passed.
    void refuse_writes() { refuse_ = true; }

    void close() override { open_ = false; }
    bool is_open() const override { return open_; }
    long write(const char* data, std::size_t count) override;
    std::size_t read(char* data, std::size_t count) override;
    std::size_t bytes_waiting() override;
    bool wait_readable(std::chrono::microseconds limit) override;
    void discard_input() override;
    void discard_output() override { check_line(); }

private:
    struct Reply {
        std::string heard;
        duration delay;
        std::string bytes;
    };

    void check_line() const;
    // Moves what is due by now into the input.
    void arrive();
    std::optional<time_point> next_due() const;

    ManualClock& clock_;
    FarSide* far_;
    std::multimap<time_point, std::string> script_;
    std::vector<Reply> replies_;
    std::string input_, written_;
    bool open_ = true, hung_up_ = false, refuse_ = false;
};
