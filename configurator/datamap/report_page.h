#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/datamap/report.h"

// The report's HTML as it is built: well-formed (an XML reader reads it
// back), every text escaped.
class ReportPage {
public:
    void raw(std::string_view s) { out_.append(s); }
    void text(std::string_view s);
    void element(const char* tag, std::string_view content, const char* css_class = nullptr);
    // `widths` in percent of the page, one per column (empty: the browser sizes them).
    void table(const char* id, std::initializer_list<const char*> headers, std::vector<int> widths = {});
    // A row; `refused` marks it red. Cells of `numeric` columns (0-based) do not wrap and
    // are set in a monospaced font; those of `whole` columns do not wrap either.
    void row(const std::vector<std::string>& cells, const std::string& refused = {},
             std::initializer_list<std::size_t> numeric = {}, std::initializer_list<std::size_t> whole = {});
    // A line across the whole table: a frame's title in a map, or why check refuses the row above.
    void spanning_row(const char* css_class, std::string_view content);
    void end_table();
    std::string take() { return std::move(out_); }

private:
    std::string out_;
    std::size_t columns_ = 0;
};

// The print style: A4, headings kept whole, table headers on every page, page numbers.
extern const char* const kReportStyle;

// Parts of the page, each in its own file of the report.
void report_maps(ReportPage& page, const ReportInput& in);
