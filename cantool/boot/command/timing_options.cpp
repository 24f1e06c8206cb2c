/*
 * Builds the pacing for a run from the command-line options. A base set is chosen first, single
 * figures are then changed by name through a table of setters, and the pace option is applied
 * last. A bad name or value adds a line to the error list and leaves its figure alone, so one call
 * reports every mistake.
 */
#include "cantool/boot/command/timing_options.h"

#include "cantool/boot/worker/pace.h"

#include <functional>
#include <map>

namespace {

using Setter = std::function<void(Timing&, int)>;

// Ten minutes, or as many polls: beyond that a figure only disables the
// bounds it feeds (and the limits computed from it could overflow).
constexpr int kMaxTimingValue = 600000;

// The member pointer is captured by value, so the returned setter works on whichever Timing it is
// later given. The int becomes milliseconds here.
Setter ms_field(Timing::ms Timing::*field)
{
    return [field](Timing& t, int v) { t.*field = Timing::ms(v); };
}

Setter int_field(int Timing::*field)
{
    return [field](Timing& t, int v) { t.*field = v; };
}

// Adding an entry is enough to make a figure settable and to have it listed by
// timing_option_names. The map is built on the first call and shared afterwards.
const std::map<std::string, Setter>& setters()
{
    static const std::map<std::string, Setter> table = {
        {"line_pause", ms_field(&Timing::line_pause)},
        {"baud_change_pause", ms_field(&Timing::baud_change_pause)},
        {"boot_request_pause_single", ms_field(&Timing::boot_request_pause_single)},
        {"boot_request_pause_search", ms_field(&Timing::boot_request_pause_search)},
        {"boot_start_pause", ms_field(&Timing::boot_start_pause)},
        {"open_delay", ms_field(&Timing::open_delay)},
        {"read_failure_pause", ms_field(&Timing::read_failure_pause)},
        {"poll_pause", ms_field(&Timing::poll_pause)},
        {"io_limit", ms_field(&Timing::io_limit)},
        {"idle_poll", ms_field(&Timing::idle_poll)},
        {"settle_empty_poll_limit", int_field(&Timing::settle_empty_poll_limit)},
        {"settle_poll_limit", int_field(&Timing::settle_poll_limit)},
        {"silence_quiet_polls", int_field(&Timing::silence_quiet_polls)},
        {"silence_empty_poll_limit", int_field(&Timing::silence_empty_poll_limit)},
        {"silence_poll_limit", int_field(&Timing::silence_poll_limit)},
        {"block_retry_limit", int_field(&Timing::block_retry_limit)},
        {"step_pause", ms_field(&Timing::step_pause)},
        {"record_pause", ms_field(&Timing::record_pause)},
        {"record_pauses", int_field(&Timing::record_pauses)},
        {"manual_record_pause", ms_field(&Timing::manual_record_pause)},
        {"connect_pause", ms_field(&Timing::connect_pause)},
        {"pace_good_run", int_field(&Timing::pace_good_run)},
        {"late_answer", ms_field(&Timing::late_answer)},
        {"answer_bound_factor", int_field(&Timing::answer_bound_factor)},
        {"answer_bound_floor", ms_field(&Timing::answer_bound_floor)},
        {"boot_query_tries", int_field(&Timing::boot_query_tries)},
        {"boot_probe_wait", ms_field(&Timing::boot_probe_wait)},
        {"verify_rereads", int_field(&Timing::verify_rereads)},
        {"verify_reread_share", int_field(&Timing::verify_reread_share)},
        {"wait_slack", ms_field(&Timing::wait_slack)},
    };
    return table;
}

} // namespace

Timing timing_from_options(const ToolOptions& options, std::vector<std::string>& errors)
{
    // The base must be picked before the loop, because it fills the whole struct and would wipe
    // out single figures set earlier.
    Timing t = options.fast ? Timing::fast() : Timing{};
    for (const auto& [name, value] : options.timing) {
        const auto it = setters().find(name);
        if (it == setters().end()) errors.push_back("unknown timing: --timing-" + name);
        else if (value < 0 || value > kMaxTimingValue)
            errors.push_back("--timing-" + name + ": " + std::to_string(value) + " is outside 0 to " +
                             std::to_string(kMaxTimingValue));
        else it->second(t, value);
    }
    // read_pace changes the timing only when it accepts the text, so a bad pace keeps the mode
    // already in place. An empty option means that no pace was asked for.
    if (!options.pace.empty() && !read_pace(options.pace, t)) errors.push_back("--pace: " + options.pace);
    return t;
}

std::vector<std::string> timing_option_names()
{
    std::vector<std::string> names;
    // The map is ordered by key, so the names come out alphabetically.
    for (const auto& entry : setters()) names.push_back(entry.first);
    return names;
}
