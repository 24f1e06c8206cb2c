#pragma once
#include <string>
#include <vector>

#include "configurator/generators/project_lists.h"
#include "configurator/pgn/pgn_database.h"

// The judgement of a project that `check` prints and that `bank`, `gsd` and
// `report` pass first: the editors' checks on every row the image compiler
// and the GSD generator read, with their reading (rows after a blank key
// cell, rows past 30, ticks upper-cased), then the generators' own refusals,
// then advice. Every finding of every row of every file, in file and row order.

enum class FindingSeverity { Error, Advice };

struct CheckFinding {
    FindingSeverity severity = FindingSeverity::Error;
    std::string file;    // "ParGen.xml", "Receive_NMEA_2000_Frames.xml", …; empty: the project as a whole
    int row = 0;         // frame-list row from 1, in file order; 0: not one row
    std::string column;  // the cell's attribute ("StartByte") or ParGen.xml's element name; empty: the row or file
    std::string message; // the line `check` prints, the editors' own text first where there is one
    bool operator==(const CheckFinding&) const = default;
};

struct ProjectCheckReport {
    std::vector<CheckFinding> findings;
    bool unreadable = false; // a file could not be read or is not well-formed

    // No finding is an error (advice never refuses).
    bool passes() const;
    std::vector<std::string> failures() const; // the errors' lines
    std::vector<std::string> advice() const;   // the advice's lines
};

ProjectCheckReport check_project(const ProjectFiles& files, const PgnDatabase& pgns = {});
