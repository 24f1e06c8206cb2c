#pragma once
#include <string>
#include <vector>

#include "configurator/datamap/data_map.h"
#include "configurator/datamap/map_rows.h"
#include "configurator/pgn/pgn_database.h"

// The commissioning report of a project: one self-contained HTML page (no
// script, no outside link, laid out for A4 print) and a CSV tag list, both
// taken from the compiled image and its data map.

// Where something check refuses lies.
enum class ReportList { Settings, Receive, Transmit, Project };

// One thing check refuses, for a report written anyway (--force).
struct ReportMark {
    ReportList list = ReportList::Project;
    int row = 0;         // list row from 1; 0: the file or the list as a whole
    std::string column;  // the attribute or element name ("Priority", "PROFIBUS_SLAVE_ID_DEV"); may be empty
    std::string reason;  // check's own line
};

// A GSD file found in the project's folder.
struct GsdFileSeen {
    std::string name;
    std::string sha256;
    bool current = false; // holds what the project's GSD is now
};

struct ReportInput {
    std::string project_name;
    const BankImage* image = nullptr;
    const DataMap* map = nullptr;
    const PgnDatabase* pgns = nullptr;
    std::string pgn_status;   // empty, or why PGN names are unavailable
    std::string software;     // the program and its version
    std::string bank_sha256;  // of the compiled image, lower-case hex
    std::string bank_on_disk; // what the project's bin/bank.bin is beside it, in words
    std::string date;         // when the report was made, with its time zone
    std::string gsd_sha256;   // of the GSD file the project makes now; empty when it makes none
    std::string gsd_status;   // why it makes none, when so
    std::vector<GsdFileSeen> gsd_files;
    // The frame lists as their files hold them: [row - 1][column - 1], the text as typed.
    std::vector<std::vector<std::string>> receive_cells, transmit_cells;
    bool fails_check = false; // written over check's refusal
    std::vector<ReportMark> marks;
};

std::string report_html(const ReportInput& in);

// One line per mapped field (or per frame without known fields), with a header line.
// `separator` ',' writes decimals with a point; ';' with a comma, as spreadsheets
// in locales with the decimal comma read them.
std::string report_csv(const ReportInput& in, char separator = ',');

// Why check refuses a list row or a settings element ("" when it does not):
// every mark on it, joined.
std::string row_refusal(const ReportInput& in, ReportList list, int row);
std::string setting_refusal(const ReportInput& in, const std::string& element);

// Why a line of the data map is marked: its frame's row refused, or its bytes
// past what PROFIBUS DP exchanges.
std::string map_row_refusal(const ReportInput& in, const DataArea& area, const MapRow& row);

// Text safe inside HTML element content and attribute values.
std::string html_escape(std::string_view text);
