/*
 * Appends HTML to one growing string, escaping the content it is given. A table is written by
 * calling table, then row or spanning_row as often as needed, then end_table; nothing checks this
 * order. The column count is remembered between these calls.
 */
#include "configurator/datamap/report_page.h"

#include <algorithm>

void ReportPage::text(std::string_view s)
{
    out_.append(html_escape(s));
}

void ReportPage::element(const char* tag, std::string_view content, const char* css_class)
{
    // Tag and class are written as they are, so they must be fixed names; only the content is
    // escaped.
    out_.append("<").append(tag);
    if (css_class) out_.append(" class=\"").append(css_class).append("\"");
    out_.append(">");
    text(content);
    out_.append("</").append(tag).append(">\n");
}

void ReportPage::table(const char* id, std::initializer_list<const char*> headers, std::vector<int> widths)
{
    // Kept for the colspan in spanning_row, so the header count must match the cells passed to
    // row.
    columns_ = headers.size();
    // The id doubles as the class, so a style can address the table by either.
    out_.append("<table id=\"").append(id).append("\" class=\"").append(id).append("\">\n");
    if (!widths.empty()) {
        out_.append("<colgroup>");
        for (const int w : widths) out_.append("<col style=\"width:").append(std::to_string(w)).append("%\"/>");
        out_.append("</colgroup>\n");
    }
    out_.append("<thead><tr>");
    for (const char* h : headers) out_.append("<th>").append(html_escape(h)).append("</th>");
    out_.append("</tr></thead>\n<tbody>\n");
}

void ReportPage::row(const std::vector<std::string>& cells, const std::string& refused,
                     std::initializer_list<std::size_t> numeric, std::initializer_list<std::size_t> whole)
{
    out_.append(refused.empty() ? "<tr>" : "<tr class=\"refused\">");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Positions count from 0. A cell named in both lists gets "num", which is tested first.
        const bool num = std::find(numeric.begin(), numeric.end(), i) != numeric.end();
        const bool keep = std::find(whole.begin(), whole.end(), i) != whole.end();
        out_.append(num ? "<td class=\"num\">" : keep ? "<td class=\"whole\">" : "<td>");
        out_.append(html_escape(cells[i])).append("</td>");
    }
    out_.append("</tr>\n");
}

void ReportPage::spanning_row(const char* css_class, std::string_view content)
{
    // A frame row is a heading and uses th; other classes, such as "reason", get an ordinary cell.
    const bool heading = std::string_view(css_class) == "frame";
    const char* cell = heading ? "th" : "td";
    out_.append("<tr class=\"").append(css_class).append("\"><").append(cell);
    out_.append(" colspan=\"").append(std::to_string(columns_)).append("\">");
    text(content);
    out_.append("</").append(cell).append("></tr>\n");
}

void ReportPage::end_table()
{
    // Closes the tbody that table opened; without it, what follows would land inside the table.
    out_.append("</tbody>\n</table>\n");
}
