#pragma once
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

// The report's tables read back from its HTML, which is kept well-formed so
// that an XML reader can check it: table id → rows of cell texts (header excluded).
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
            std::vector<std::string> cells;
            for (pugi::xml_node td : tr.node().children("td")) cells.emplace_back(td.text().get());
            rows.push_back(cells);
        }
    }
    return true;
}
