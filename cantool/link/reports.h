#pragma once
#include <string>
#include <string_view>
#include <vector>

// One frame report of the converter: "PR=" + identifier + separator + data.
struct Report {
    std::string id;   // characters 1-8 after "PR=", blanks trimmed
    std::string data; // characters 10-25 after "PR=", blanks trimmed
};

// Splits collected converter output at each "PR=". Each report is read from
// the text after its "PR=" with blanks and control characters trimmed from
// both ends; text before the first "PR=" is not a report.
std::vector<Report> split_reports(std::string_view text);
