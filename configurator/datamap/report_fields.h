#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "configurator/datamap/map_rows.h"
#include "configurator/pgn/pgn_database.h"

// One line of the data map as a PLC programmer reads it: where the value
// lies in the PROFIBUS data (byte, bit, length), how it is coded (data type,
// byte order, resolution, offset, unit, sign) and what its values mean.
struct PlcField {
    std::uint32_t first_byte = 0, last_byte = 0; // PROFIBUS
    std::uint32_t bit = 0;        // of the first PROFIBUS byte where the value starts (0 = least significant)
    std::uint32_t bits = 0;       // carried in the PROFIBUS data
    std::string name;             // canboat's field name; empty for a frame without known fields
    std::string data_type;        // "UINT16", "INT32", "lookup (UINT8)", "bit field", "string", "reserved", …
    std::string byte_order;       // "little-endian" for a number over more than one byte, else empty
    std::string resolution, offset; // plain decimals, empty when the field has none
    std::string unit;
    std::string is_signed;        // "yes" / "no"; empty without a known field
    std::string lookup;           // the lookup's name in canboat's database, empty when none
    std::string notes;            // what the value counts from, a field only partly carried, …
};

// `point` is the decimal separator of resolution and offset ('.' or ',').
PlcField plc_field(const MapRow& row, const PgnDatabase& db, char point = '.');

// The data type of a whole canboat field, as a PLC programmer names it.
std::string plc_data_type(const PgnField& field);

// A lookup's values in one line: "0 = True, 1 = Magnetic"; for a bit lookup
// "bit 0 = Check Engine, bit 1 = Over Temperature". Empty when unknown.
std::string lookup_line(const PgnDatabase& db, const std::string& lookup);

// The canboat field a map line carries, or null.
const PgnField* source_field(const MapRow& row, const PgnDatabase& db);
