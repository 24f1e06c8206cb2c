/*
 * Supplies a hand-written PGN database as JSON text and as a parsed object, so that tests can
 * count on known names, lengths and fields. Its five definitions cover four PGNs, because 65280
 * appears twice and so has no single meaning. Tests also rely on what is left out: 129029 has no
 * Length, its last field has no BitOffset, and the Reserved field has no Resolution. Some tests
 * cut or edit the raw text, so changes to its wording or order can reach them too.
 */
#pragma once
#include <string>

#include "configurator/pgn/pgn_database.h"

// A small database in canboat's shape: a single-frame, a fast-packet and a
// two-definition proprietary PGN; one lookup, one field type's coding.
inline const char* kSmallCanboat = R"({
  "Version": "test",
  "PGNs": [
    {"PGN": 127250, "Description": "Vessel Heading", "Type": "Single", "Length": 8,
     "Fields": [
       {"Name": "SID", "BitOffset": 0, "BitLength": 8, "Resolution": 1, "Signed": false},
       {"Name": "Heading", "BitOffset": 8, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "Signed": false},
       {"Name": "Deviation", "BitOffset": 24, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "Signed": true},
       {"Name": "Variation", "BitOffset": 40, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "Signed": true},
       {"Name": "Reference", "BitOffset": 56, "BitLength": 2, "Resolution": 1, "FieldType": "LOOKUP",
        "LookupEnumeration": "DIRECTION_REFERENCE"},
       {"Name": "Reserved", "BitOffset": 58, "BitLength": 6, "FieldType": "RESERVED"}]},
    {"PGN": 129029, "Description": "GNSS Position Data", "Type": "Fast",
     "Fields": [
       {"Name": "SID", "BitOffset": 0, "BitLength": 8, "Resolution": 1},
       {"Name": "Date", "BitOffset": 8, "BitLength": 16, "Resolution": 1, "Unit": "d", "FieldType": "DATE"},
       {"Name": "Time", "BitOffset": 24, "BitLength": 32, "Resolution": 0.0001, "Unit": "s", "FieldType": "TIME",
        "Description": "Seconds since midnight"},
       {"Name": "Latitude", "BitOffset": 56, "BitLength": 64, "Resolution": 1e-16, "Unit": "deg", "Signed": true,
        "FieldType": "NUMBER"},
       {"Name": "Reference Station ID", "BitLength": 12}]},
    {"PGN": 129038, "Description": "AIS Class A Position Report", "Type": "Fast", "Length": 28, "Fields": []},
    {"PGN": 65280, "Description": "Manufacturer Proprietary single-frame", "Type": "Single", "Length": 8,
     "Fallback": true, "Fields": []},
    {"PGN": 65280, "Description": "Furuno: Heave", "Type": "Single", "Length": 8, "Fields": []}
  ],
  "LookupEnumerations": [
    {"Name": "DIRECTION_REFERENCE", "MaxValue": 3,
     "EnumValues": [{"Name": "True", "Value": 0}, {"Name": "Magnetic", "Value": 1}, {"Name": "Error", "Value": 2},
                    {"Name": "Null", "Value": 3}]}],
  "FieldTypes": [{"Name": "DATE", "EncodingDescription": "The date, in days since 1 January 1970."}]
})";

// Parses the text afresh on each call and hands the database back by value, so no test shares
// state with another.
inline PgnDatabase small_database()
{
    // Keeps the database and drops the load's availability flag and reason. If the text stopped
    // parsing, callers would get an empty database and fail on missing names or advice.
    return parse_pgn_database(kSmallCanboat, "test").database;
}
