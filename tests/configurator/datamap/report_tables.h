#pragma once
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

// The report's tables read back from its HTML, which is kept well-formed so
// that an XML reader can check it: table id → rows of cell texts (header
// excluded; a map's frame titles and the lines that give check's reasons are
// not rows of cells and are left out).
using ReportTables = std::map<std::string, std::vector<std::vector<std::string>>>;

inline bool parse_report_tables(const std::string& html, ReportTables& tables, std::string& error)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(html.data(), html.size());
    if (!parsed) {
        error = parsed.description();
        return false;
    }
    for (const pugi::xpath_node& t : doc.select_nodes("//table")) {
        auto& rows = tables[t.node().attribute("id").value()];
        for (const pugi::xpath_node& tr : t.node().select_nodes("tbody/tr")) {
            const std::string css = tr.node().attribute("class").value();
            if (css == "frame" || css == "reason") continue;
            std::vector<std::string> cells;
            for (pugi::xml_node td : tr.node().children("td")) cells.emplace_back(td.text().get());
            rows.push_back(cells);
        }
    }
    return true;
}

// RFC 4180 lines ending in CRLF; quoted fields may hold the separator, quotes and line breaks.
inline std::vector<std::vector<std::string>> parse_csv(const std::string& text, char separator)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false, was_quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"' && field.empty() && !was_quoted) {
            quoted = was_quoted = true;
        } else if (c == separator) {
            rows.back().push_back(field);
            field.clear();
            was_quoted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field);
            field.clear();
            was_quoted = false;
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// The CSV's numeric columns.
inline const std::set<std::string>& report_csv_numeric_columns()
{
    static const std::set<std::string> columns{"profibus_first_byte", "profibus_last_byte", "profibus_bit", "bits",
                                               "row", "pgn", "source", "nmea2000_first_byte", "nmea2000_last_byte",
                                               "first_bit", "last_bit", "resolution", "offset"};
    return columns;
}

// Every line has the header's fields, and every non-empty cell of a numeric
// column is a plain number written with the decimal separator that goes
// with `separator` (',' → '.', ';' → ','): what a spreadsheet in that locale
// reads as a number. Empty when so, else the first cell that is not.
inline std::string csv_numbers_problem(const std::string& text, char separator, std::size_t* numbers_seen = nullptr)
{
    const auto rows = parse_csv(text, separator);
    if (rows.empty()) return "no header";
    const char point = separator == ';' ? ',' : '.';
    const char wrong = separator == ';' ? '.' : ',';
    std::size_t seen = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].size() != rows[0].size())
            return "line " + std::to_string(r + 1) + " has " + std::to_string(rows[r].size()) + " fields, not " +
                   std::to_string(rows[0].size());
        for (std::size_t c = 0; c < rows[0].size(); ++c) {
            if (!report_csv_numeric_columns().count(rows[0][c]) || rows[r][c].empty()) continue;
            std::string cell = rows[r][c];
            const std::string where = "line " + std::to_string(r + 1) + " " + rows[0][c] + " \"" + cell + "\"";
            if (cell.find(wrong) != std::string::npos || cell.find_first_of("eE") != std::string::npos)
                return where;
            for (char& ch : cell)
                if (ch == point) ch = '.';
            char* end = nullptr;
            std::strtod(cell.c_str(), &end);
            if (end != cell.c_str() + cell.size()) return where;
            ++seen;
        }
    }
    if (numbers_seen) *numbers_seen = seen;
    return {};
}
