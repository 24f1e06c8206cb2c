#pragma once
#include <string>

#include "configurator/pgn/pgn_database.h"

// A small database in canboat's shape: a single-frame, a fast-packet and a
// two-definition proprietary PGN.
inline const char* kSmallCanboat = R"({
  "Version": "test",
  "PGNs": [
    {"PGN": 127250, "Description": "Vessel Heading", "Type": "Single", "Length": 8,
     "Fields": [
       {"Name": "SID", "BitOffset": 0, "BitLength": 8, "Resolution": 1, "Signed": false},
       {"Name": "Heading", "BitOffset": 8, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "Signed": false},
       {"Name": "Deviation", "BitOffset": 24, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "Signed": true},
       {"Name": "Variation", "BitOffset": 40, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "Signed": true},
       {"Name": "Reference", "BitOffset": 56, "BitLength": 2, "Resolution": 1},
       {"Name": "Reserved", "BitOffset": 58, "BitLength": 6}]},
    {"PGN": 129029, "Description": "GNSS Position Data", "Type": "Fast",
     "Fields": [
       {"Name": "SID", "BitOffset": 0, "BitLength": 8, "Resolution": 1},
       {"Name": "Date", "BitOffset": 8, "BitLength": 16, "Resolution": 1, "Unit": "d"},
       {"Name": "Time", "BitOffset": 24, "BitLength": 32, "Resolution": 0.0001, "Unit": "s"},
       {"Name": "Latitude", "BitOffset": 56, "BitLength": 64, "Resolution": 1e-16, "Unit": "deg", "Signed": true},
       {"Name": "Reference Station ID", "BitLength": 12}]},
    {"PGN": 129038, "Description": "AIS Class A Position Report", "Type": "Fast", "Length": 28, "Fields": []},
    {"PGN": 65280, "Description": "Manufacturer Proprietary single-frame", "Type": "Single", "Length": 8,
     "Fallback": true, "Fields": []},
    {"PGN": 65280, "Description": "Furuno: Heave", "Type": "Single", "Length": 8, "Fields": []}
  ]
})";

inline PgnDatabase small_database()
{
    return parse_pgn_database(kSmallCanboat, "test").database;
}
