#pragma once
#include <string>

#include "configurator/datamap/data_map.h"
#include "configurator/pgn/pgn_database.h"

// The commissioning report of a project: one self-contained HTML page (no
// script, no outside link, laid out for print) and a CSV tag list, both
// taken from the compiled image and its data map.
struct ReportInput {
    std::string project_name;
    const BankImage* image = nullptr;
    const DataMap* map = nullptr;
    const PgnDatabase* pgns = nullptr;
    std::string pgn_status;   // empty, or why PGN names are unavailable
    std::string bank_sha256;  // of the compiled image, lower-case hex
    std::string bank_on_disk; // what the project's bin/bank.bin is beside it, in words
    std::string date;         // when the report was made, as shown
};

std::string report_html(const ReportInput& in);

// One line per mapped field (or per frame without known fields), with a header line.
std::string report_csv(const ReportInput& in);

// Text safe inside HTML element content and attribute values.
std::string html_escape(std::string_view text);
