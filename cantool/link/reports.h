#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cantool/can/can_frame.h"

// The converter's frame reports: "PR=" + identifier (8 hex digits) +
// separator + data (16 hex digits) + CR LF.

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
