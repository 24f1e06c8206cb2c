#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configurator/datamap/report.h"
#include "configurator/generators/project_lists.h"
#include "configurator/pgn/pgn_database.h"

// Writes a project's commissioning report: OUT.html and beside it the tag
// list with the same name ending in .csv. Used by the report sub-command and
// the data map window alike.
struct ReportFiles {
    bool ok = false;
    std::string error;
    std::optional<GeneratorError> compile_error; // the project does not compile
    std::filesystem::path html, csv;
};

// How the files are written beyond their place.
struct ReportOptions {
    char csv_separator = ','; // ';' writes the CSV with the decimal comma
    // Written although check refuses the project: what it refuses, marked in the report.
    bool fails_check = false;
    std::vector<ReportMark> marks;
};

ReportFiles write_report_files(const std::filesystem::path& project, const std::filesystem::path& html,
                               const PgnDatabaseLoad& pgns, const std::string& pgn_unavailable_text,
                               const ReportOptions& options = {});

// The report's name: ".html" appended unless the chosen name ends in it (in any case).
std::filesystem::path report_html_path(const std::filesystem::path& chosen);

// The CSV beside an HTML file: "x.html" gives "x.csv", any other name gets ".csv" added.
std::filesystem::path csv_path_for(const std::filesystem::path& html);

// When the report is made, with its time zone: "2026-12-14 21:40:05 +01:00 (CET)".
std::string report_date_now();
