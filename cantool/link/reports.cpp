/*
 * Finds the converter's reports in its text and turns them into CAN frames. take_reports passes
 * each finished report to frame_of and leaves an unfinished one in the caller's string, to which
 * the next input must be appended. A report with unreadable fields still yields a frame, marked
 * damaged. converter_id goes the other way and puts the extended flag back into the identifier for
 * sending.
 */
#include "cantool/link/reports.h"

#include "common/hex_digits.h"
#include "common/text.h"

namespace {
std::string_view part(std::string_view s, std::size_t first, std::size_t count)
{
    // substr throws when the start lies past the end; a short report gives an empty field instead.
    if (first >= s.size()) return {};
    return s.substr(first, count);
}
} // namespace

std::size_t count_reports(std::string_view text)
{
    std::size_t n = 0;
    // Counts an unfinished report too, which take_reports would hold back.
    for_each_report_at(text, [&](std::size_t, std::size_t) { ++n; });
    return n;
}

std::vector<Report> split_reports(std::string_view text)
{
    std::vector<Report> reports;
    for_each_report_at(text, [&](std::size_t at, std::size_t) {
        // A report reads on into the rest of the text, as the converter's
        // output is taken: characters 1-8 and 10-25 of the trimmed rest.
        const std::string_view body = trim(text.substr(at));
        reports.push_back({std::string(trim(part(body, 0, 8))), std::string(trim(part(body, 9, 16)))});
    });
    return reports;
}

namespace {
constexpr std::uint32_t kConverterExtended = 0x20000000;

// body: the report's text after "PR=", blanks before it skipped.
CanFrame frame_of(std::string_view body)
{
    CanFrame frame;
    const std::string_view id_digits = trim(part(body, 0, 8));
    const auto id = id_digits.size() == 8 ? hex_value(id_digits) : std::nullopt;
    if (id) {
        // The flag travels inside the identifier: 20000123 gives an extended frame with id 123.
        frame.extended = (*id & kConverterExtended) != 0;
        frame.id = *id & kExtendedIdMask;
    } else {
        frame.damaged = true;
    }
    const std::string_view data = trim(part(body, 9, 16));
    if (data.size() != 16) {
        frame.damaged = true;
        return frame;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = hex_byte(data[2 * i], data[2 * i + 1]);
        if (!byte) {
            frame.damaged = true;
            return frame;
        }
        frame.data[i] = *byte;
    }
    return frame;
}
} // namespace

std::size_t take_reports(std::string& pending, std::vector<CanFrame>& out)
{
    std::size_t taken = 0;
    bool any = false;
    std::size_t unfinished = std::string::npos; // where a report still on its way begins
    // This view looks into pending, so nothing may be erased before the loop is done.
    const std::string_view text(pending);
    for_each_report_at(text, [&](std::size_t at, std::size_t next) {
        any = true;
        std::string_view body = text.substr(at, next == std::string_view::npos ? next : next - at);
        while (!body.empty() && is_blank_char(body.front())) body.remove_prefix(1);
        // A full body is 8 + 1 + 16 = 25 characters. Only the last report may wait for more; a
        // short one followed by another marker is taken as it is and comes out damaged.
        if (next == std::string_view::npos && body.size() < 25) {
            // Steps back over the marker, so the next call finds this report again.
            unfinished = at - Report_Marker.size();
            return;
        }
        out.push_back(frame_of(body));
        ++taken;
    });
    if (!any) {
        // Only the start of a marker may matter.
        const std::size_t keep = pending.ends_with("PR") ? 2 : pending.ends_with('P') ? 1 : 0;
        pending.erase(0, pending.size() - keep);
        return 0;
    }
    pending.erase(0, unfinished == std::string::npos ? pending.size() : unfinished);
    return taken;
}

std::uint32_t converter_id(const CanFrame& frame)
{
    return frame.extended ? (frame.id & kExtendedIdMask) | kConverterExtended : frame.id;
}

std::vector<CanFrame> converter_frames(std::string_view text)
{
    std::string pending(text);
    std::vector<CanFrame> frames;
    // An unfinished report at the end stays in the local copy and gives no frame.
    take_reports(pending, frames);
    return frames;
}
