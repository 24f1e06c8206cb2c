/*
 * Shows the state of a batch as text: one live line per port and a table of all records at the
 * end. Callers turn a record into a line with progress_text and hand it to set(). On a terminal,
 * set() only stores the text and draw() paints it later, so draw() must be called regularly;
 * elsewhere set() prints by itself. While drawn_ is true the cursor stands just below the block of
 * port lines, and the drawing code relies on that to find its way back up.
 */
#include "cantool/batch/progress_view.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

using Clock = std::chrono::steady_clock;

// text_ and printed_ take their size from the member ports_, which must stay declared before them.
// The three share one index.
ProgressView::ProgressView(std::ostream& out, bool terminal, std::vector<std::string> ports)
    : out_(out), terminal_(terminal), ports_(std::move(ports)), text_(ports_.size()), printed_(ports_.size())
{
}

void ProgressView::set(std::size_t port, const std::string& text, bool progress_only)
{
    if (port >= text_.size() || text_[port] == text) return;
    text_[port] = text;
    if (terminal_) {
        dirty_ = true;
        return;
    }
    const auto now = Clock::now();
    // A percentage that comes 0.3 s after the port's last printed line is stored but not printed.
    // Other changes are printed at once and restart the second.
    if (progress_only && now - printed_[port] < std::chrono::seconds(1)) return;
    printed_[port] = now;
    out_ << ports_[port] << ": " << text << '\n';
    out_.flush();
}

void ProgressView::say(const std::string& text)
{
    if (!terminal_) {
        out_ << text << '\n';
        out_.flush();
        return;
    }
    // Above the port lines: clear them, print, draw them again below.
    if (drawn_) out_ << "\x1b[" << ports_.size() << "A\r\x1b[J";
    out_ << text << '\n';
    // The cursor is already where the block begins, so redraw() must not move up a second time.
    drawn_ = false;
    redraw();
}

// Goes up one line per port if the block is on screen, then rewrites each line. The code after the
// text clears the rest of the line, so a shorter text leaves no tail of the old one.
void ProgressView::redraw()
{
    if (drawn_) out_ << "\x1b[" << ports_.size() << "A";
    for (std::size_t i = 0; i < ports_.size(); ++i) out_ << '\r' << ports_[i] << ": " << text_[i] << "\x1b[K\n";
    out_.flush();
    drawn_ = true;
    dirty_ = false;
    last_draw_ = Clock::now();
}

// The first call draws even when nothing was set. A change held back by the 100 ms limit keeps
// dirty_ set, so a later call paints it.
void ProgressView::draw(bool now)
{
    if (!terminal_ || (!dirty_ && drawn_)) return;
    if (!now && drawn_ && Clock::now() - last_draw_ < std::chrono::milliseconds(100)) return;
    redraw();
}

void ProgressView::close()
{
    if (terminal_) redraw();
}

// The tests run from the latest state to the earliest, so their order matters: an exit status wins
// over a step or percentage still in the record. Exit 0 after 12.34 s for index 0 gives "job 1:
// done, OK (12.3 s)".
std::string progress_text(const JobRecord& r)
{
    const std::string head = "job " + std::to_string(r.index + 1);
    if (r.exit) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
        return head + ": " + (*r.exit == 0 ? "done, OK" : "ended, exit " + std::to_string(*r.exit)) + " (" + seconds + ")";
    }
    if (!r.started) return head + ": starting";
    if (r.step_now.empty()) return head + (r.mac.empty() ? ": finding the device" : ": device found");
    if (r.percent >= 0) return head + ": " + r.step_now + " " + std::to_string(r.percent) + " %";
    // Without a percentage, the step's result is shown beside its name; results is indexed by the
    // enum value.
    for (RunStep s : r.steps)
        if (r.step_now == step_name(s)) return head + ": " + r.step_now + " " + r.results[static_cast<std::size_t>(s)];
    return head + ": " + r.step_now;
}

namespace {

std::string pad(std::string text, std::size_t width)
{
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string short_result(const std::string& result)
{
    if (result.empty()) return "-";
    if (result == "not run") return "not run";
    return result;
}

} // namespace

// Each row must push its cells in the order of the header row, and no more of them, because width
// has one entry per header cell. The last column is not padded, so lines do not end in blanks.
std::string summary_table(const std::vector<JobRecord>& records)
{
    std::vector<std::vector<std::string>> rows = {
        {"job", "port", "mac", "FW", "FR", "PW", "PR", "retries", "seconds", "exit", "device"}};
    for (const auto& r : records) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", r.seconds);
        std::vector<std::string> row = {std::to_string(r.index + 1), r.port, r.mac.empty() ? "-" : r.mac};
        for (const auto& result : r.results) row.push_back(short_result(result));
        row.push_back(std::to_string(r.retries));
        row.push_back(r.exit ? seconds : "-");
        row.push_back(r.exit ? std::to_string(*r.exit) : "-");
        row.push_back(r.device.empty() ? "-" : r.device);
        rows.push_back(row);
    }
    std::vector<std::size_t> width(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t k = 0; k < row.size(); ++k) width[k] = std::max(width[k], row[k].size());
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) line += (k ? "  " : "") + (k + 1 < row.size() ? pad(row[k], width[k]) : row[k]);
        out += line + "\n";
    }
    return out;
}
