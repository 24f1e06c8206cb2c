#pragma once
#include <filesystem>
#include <optional>
#include <string>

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

ReportFiles write_report_files(const std::filesystem::path& project, const std::filesystem::path& html,
                               const PgnDatabaseLoad& pgns, const std::string& pgn_unavailable_text);

// The CSV beside an HTML file: "x.html" gives "x.csv", any other name gets ".csv" added.
std::filesystem::path csv_path_for(const std::filesystem::path& html);
