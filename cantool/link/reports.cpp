#include "cantool/link/reports.h"

#include "common/text.h"

namespace {
constexpr std::string_view kMarker = "PR=";

std::string_view part(std::string_view s, std::size_t first, std::size_t count)
{
    if (first >= s.size()) return {};
    return s.substr(first, count);
}
} // namespace

std::vector<Report> split_reports(std::string_view text)
{
    std::vector<Report> reports;
    std::size_t at = text.find(kMarker);
    while (at != std::string_view::npos) {
        std::string_view rest = text.substr(at + kMarker.size());
        // A report reads on into the rest of the text, as the converter's
        // output is taken: characters 1-8 and 10-25 of the trimmed rest.
        const std::string_view body = trim(rest);
        reports.push_back({std::string(trim(part(body, 0, 8))), std::string(trim(part(body, 9, 16)))});
        const std::size_t next = rest.find(kMarker);
        at = next == std::string_view::npos ? next : at + kMarker.size() + next;
    }
    return reports;
}
