#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cantool/can/can_frame.h"

// The converter's frame reports: "PR=" + identifier (8 hex digits) +
// separator + data (16 hex digits) + CR LF.

// This is the one place that finds those reports in the converter's output.
inline constexpr std::string_view Report_Marker = "PR=";

// Calls f(body, next) for every "PR=" in the text, in order: `body` is where
// the report's own text begins (just after its "PR="), `next` where the
// following "PR=" begins (npos for the last report).
template <typename F>
void for_each_report_at(std::string_view text, F&& f)
{
    for (std::size_t at = text.find(Report_Marker); at != std::string_view::npos;) {
        const std::size_t next = text.find(Report_Marker, at + Report_Marker.size());
        f(at + Report_Marker.size(), next);
        at = next;
    }
}

// How many reports the text holds (complete or not).
std::size_t count_reports(std::string_view text);

// One frame report as text.
struct Report {
    std::string id;   // characters 1-8 after "PR=", blanks trimmed
    std::string data; // characters 10-25 after "PR=", blanks trimmed
};

// Splits collected converter output at each "PR=". Each report is read from
// the text after its "PR=" with blanks and control characters trimmed from
// both ends; text before the first "PR=" is not a report.
std::vector<Report> split_reports(std::string_view text);

// Takes the reports complete in `pending` (received text, in any split) out
// of it as frames, appended to out; leaves the start of a report still on
// its way. A report is complete once its identifier, separator and 16 data
// characters are there (blanks before them skipped), or another "PR="
// follows it. A report whose identifier or data is not all hex digits
// becomes a damaged frame. Returns the count of frames taken.
std::size_t take_reports(std::string& pending, std::vector<CanFrame>& out);
// The converter's notation of a frame's identifier: a 29-bit identifier
// with bit 29 set (220559FF), an 11-bit one as it is.
std::uint32_t converter_id(const CanFrame& frame);
// The frames of the reports complete in a whole text.
std::vector<CanFrame> converter_frames(std::string_view text);
