/*
 * Sums up the counters and prints them as one key=value pair per line. Commands and exchanges are
 * kept per command code, and their keys carry the code as two hexadecimal digits. Nothing here
 * changes a counter, so a report can be taken at any point of a run.
 */
#include "devsim/counters.h"

#include "devsim/can_frame.h"

#include <iomanip>
#include <sstream>

namespace {
long long micros(std::chrono::nanoseconds t)
{
    // The cast cuts off the fraction: 1999 ns is printed as 1.
    return std::chrono::duration_cast<std::chrono::microseconds>(t).count();
}
} // namespace

std::uint64_t Counters::command_count(std::uint8_t code) const
{
    // A lookup with find adds no entry, so asking for a code that never came gives 0 and does not
    // make it appear in the report.
    const auto it = commands.find(code);
    return it == commands.end() ? 0 : it->second;
}

std::uint64_t Counters::total_commands() const
{
    std::uint64_t total = 0;
    for (const auto& [code, count] : commands) total += count;
    return total;
}

std::string Counters::to_text() const
{
    std::ostringstream out;
    // The five codes of the bootloader always appear, so a zero is visible.
    std::map<std::uint8_t, std::uint64_t> all{{0x02, 0}, {0x03, 0}, {0x0B, 0}, {0x41, 0}, {0x50, 0}};
    // Codes outside the five get a line of their own, sorted in by value: 07 would stand between
    // 03 and 0B. They are part of commands_total too.
    for (const auto& [code, count] : commands) all[code] = count;
    for (const auto& [code, count] : all) out << "command_" << devsim::hex_upper(code, 2) << '=' << count << '\n';
    out << "commands_total=" << total_commands() << '\n'
        << "bad_check=" << bad_check << '\n'
        << "bad_commands=" << bad_commands << '\n'
        << "refused_writes=" << refused_writes << '\n'
        << "unanswered_commands=" << unanswered_commands << '\n'
        << "boot_requests=" << boot_requests << '\n'
        << "boot_requests_missed=" << boot_requests_missed << '\n'
        << "go_to_app=" << go_to_app << '\n'
        << "frames_while_starting=" << frames_while_starting << '\n'
        << "frames_too_close=" << frames_too_close << '\n'
        << "ignored_lines=" << ignored_lines << '\n'
        << "setup_lines=" << setup_lines << '\n'
        << "frames_sent=" << frames_sent << '\n'
        << "frames_not_sent=" << frames_not_sent << '\n'
        << "reports=" << reports << '\n'
        << "answers_dropped=" << answers_dropped << '\n'
        << "answers_corrupted=" << answers_corrupted << '\n';
    // Unlike the commands above, an exchange code without an entry prints no lines at all, so a
    // reader of the report must allow for missing keys.
    for (const auto& [code, e] : exchanges) {
        const std::string key = "exchange_" + devsim::hex_upper(code, 2) + "_";
        out << key << "count=" << e.count << '\n'
            << key << "repeated=" << e.repeated << '\n'
            << key << "send_us=" << micros(e.send) << '\n'
            << key << "answer_us=" << micros(e.answer) << '\n'
            << key << "host_us=" << micros(e.host) << '\n'
            << key << "unanswered_us=" << micros(e.unanswered) << '\n';
    }
    // A span of zero, as when no frame was on the bus, gives 0.0 instead of a division by zero.
    // 250 us of bus time in a span of 1000 us prints as 25.0.
    const double load = bus_span.count() > 0 ? 100.0 * static_cast<double>(bus_time.count()) / static_cast<double>(bus_span.count()) : 0.0;
    out << "answers_late_us=" << micros(answers_late) << '\n'
        << "tx_queue_drops=" << tx_queue_drops << '\n'
        << "rx_fifo_drops=" << rx_fifo_drops << '\n'
        << "bus_frames=" << bus_frames << '\n'
        << "bus_time_us=" << micros(bus_time) << '\n'
        << "bus_span_us=" << micros(bus_span) << '\n'
        << "bus_load_percent=" << std::fixed << std::setprecision(1) << load << '\n';
    return out.str();
}
