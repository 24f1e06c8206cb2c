/*
 * Holds a PGN database as JSON text and parses it on request, so that the scan tests do not depend
 * on a full database. Expected values in the tests follow from this text: the resolution 0.01 of
 * SOG turns a raw 623 into 6.23 m/s, and an interval of 250 ms means four messages a second. The
 * entry for 129029 names no length, and 130816 stands in for PGNs of its range that have no entry,
 * such as 130900. A change to a field's offset, resolution or order therefore has to be matched in
 * the tests.
 */
#pragma once
#include <string>

#include "configurator/pgn/pgn_database.h"

// A small database in canboat's shape for the scan: two single-frame PGNs
// with rates, two fast-packet ones, the address claim, a lookup, and the
// fallback entry of the proprietary fast-packet range.
inline const char* kScanCanboat = R"({
  "LookupEnumerations": [
    {"Name": "DIRECTION_REFERENCE", "MaxValue": 3,
     "EnumValues": [{"Name": "True", "Value": 0}, {"Name": "Magnetic", "Value": 1}]}],
  "PGNs": [
    {"PGN": 60928, "Description": "ISO Address Claim", "Type": "Single", "Length": 8,
     "Fields": [{"Name": "Unique Number", "BitOffset": 0, "BitLength": 21, "Resolution": 1, "FieldType": "NUMBER"}]},
    {"PGN": 127250, "Description": "Vessel Heading", "Type": "Single", "Length": 8, "TransmissionInterval": 100,
     "Fields": [
       {"Name": "SID", "BitOffset": 0, "BitLength": 8, "Resolution": 1, "FieldType": "NUMBER"},
       {"Name": "Heading", "BitOffset": 8, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "FieldType": "NUMBER"}]},
    {"PGN": 129026, "Description": "COG & SOG, Rapid Update", "Type": "Single", "Length": 8, "TransmissionInterval": 250,
     "Fields": [
       {"Name": "SID", "BitOffset": 0, "BitLength": 8, "Resolution": 1, "FieldType": "NUMBER"},
       {"Name": "COG Reference", "BitOffset": 8, "BitLength": 2, "Resolution": 1, "FieldType": "LOOKUP",
        "LookupEnumeration": "DIRECTION_REFERENCE"},
       {"Name": "Reserved", "BitOffset": 10, "BitLength": 6, "FieldType": "RESERVED"},
       {"Name": "COG", "BitOffset": 16, "BitLength": 16, "Resolution": 0.0001, "Unit": "rad", "FieldType": "NUMBER"},
       {"Name": "SOG", "BitOffset": 32, "BitLength": 16, "Resolution": 0.01, "Unit": "m/s", "FieldType": "NUMBER"},
       {"Name": "Reserved", "BitOffset": 48, "BitLength": 16, "FieldType": "RESERVED"}]},
    {"PGN": 129029, "Description": "GNSS Position Data", "Type": "Fast", "TransmissionInterval": 1000,
     "Fields": [
       {"Name": "SID", "BitOffset": 0, "BitLength": 8, "Resolution": 1, "FieldType": "NUMBER"},
       {"Name": "Latitude", "BitOffset": 56, "BitLength": 64, "Resolution": 1e-16, "Unit": "deg", "Signed": true,
        "FieldType": "NUMBER"}]},
    {"PGN": 129038, "Description": "AIS Class A Position Report", "Type": "Fast", "Length": 28, "Fields": []},
    {"PGN": 130816, "Description": "0x1FF00-0x1FFFF: Manufacturer Specific fast-packet non-addressed",
     "Type": "Fast", "Length": 223, "Fallback": true, "Fields": []}
  ]
})";

// Parses the text anew on each call, so every fixture owns its database. Just the database is
// taken from the parse result; whatever else the result holds is not looked at here.
inline PgnDatabase scan_database()
{
    return parse_pgn_database(kScanCanboat, "scan fixture").database;
}
