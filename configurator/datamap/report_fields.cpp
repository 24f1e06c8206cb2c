/*
 * Turns a row of the data map into the words and numbers a PLC programmer needs. plc_field takes
 * position and length from the map row, then looks up the matching database field through
 * source_field for type, offset, lookup and notes. When there is no match it works from the map
 * row's own data. The CSV and HTML writers share the result, and lookup_line spells out a lookup's
 * values for both.
 */
#include "configurator/datamap/report_fields.h"

#include "configurator/datamap/report_format.h"

#include <array>

namespace {

bool one_of(const std::string& type, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (type == n) return true;
    return false;
}

bool is_number_type(const std::string& type)
{
    // Everything canboat codes as a plain binary integer; an older file without types too.
    return type.empty() || one_of(type, {"NUMBER", "TIME", "DATE", "DURATION", "MMSI", "PGN", "ISO_NAME",
                                         "FIELD_INDEX", "DYNAMIC_FIELD_KEY", "DYNAMIC_FIELD_LENGTH", "LOOKUP",
                                         "INDIRECT_LOOKUP", "BITLOOKUP"});
}

// UINT8/16/32/64 or INT8…INT64 where the field is a whole PLC integer, else empty.
std::string plc_integer(const PgnField& f)
{
    // A field without a known bit offset counts as unaligned. 16 bits at offset 8 give UINT16, at
    // offset 4 an empty string.
    const bool aligned = f.bit_offset && *f.bit_offset % 8 == 0;
    for (const std::uint32_t size : {8u, 16u, 32u, 64u})
        if (aligned && f.bit_length == size) return (f.is_signed ? "INT" : "UINT") + std::to_string(size);
    return {};
}

// What the value counts from, in canboat's words.
std::string counts_from(const PgnField& f, const PgnDatabase& db)
{
    // The field's own description wins, then the database's encoding text, then the fixed phrase
    // for TIME. A DURATION without a description gives nothing.
    if (!f.description.empty() && one_of(f.field_type, {"TIME", "DATE", "DURATION"})) return f.description;
    if (one_of(f.field_type, {"TIME", "DATE"})) {
        const std::string encoding = db.field_type_encoding(f.field_type);
        if (!encoding.empty()) return encoding;
        if (f.field_type == "TIME") return "Seconds since midnight";
    }
    return {};
}

} // namespace

std::string plc_data_type(const PgnField& f)
{
    // The order of the tests matters: BITLOOKUP and the lookup types also count as number types,
    // so they must be caught before is_number_type is asked.
    const std::string& type = f.field_type;
    if (one_of(type, {"RESERVED", "SPARE"})) return "reserved";
    if (type.starts_with("STRING")) return "string";
    if (type == "BITLOOKUP") return "bit field";
    if (type == "FLOAT") return "REAL (32-bit float)";
    if (type == "DECIMAL") return "BCD";
    if (one_of(type, {"VARIABLE", "DYNAMIC_FIELD_VALUE"}) || f.bit_length == 0) return "variable";
    const std::string integer = plc_integer(f);
    if (one_of(type, {"LOOKUP", "INDIRECT_LOOKUP", "DYNAMIC_FIELD_KEY"}))
        return integer.empty() ? "lookup" : "lookup (" + integer + ")";
    if (type == "BINARY") return f.bit_length % 8 == 0 && !integer.empty() ? integer : "bit field";
    if (!is_number_type(type)) return type;
    if (!integer.empty()) return integer;
    if (f.bit_length < 8) return "bit field";
    // Left for numbers of 8 bits or more that are not a whole PLC integer, such as UINT24 for 24
    // unsigned bits. Three bits have already left as "bit field".
    return (f.is_signed ? "INT" : "UINT") + std::to_string(f.bit_length);
}

const PgnField* source_field(const MapRow& row, const PgnDatabase& db)
{
    if (!row.field) return nullptr;
    const PgnVariant* v = db.single_variant(row.block->pgn);
    if (!v) return nullptr;
    // Offset, length and name must all agree. The result points into the variant's own field list,
    // so it is valid only as long as that variant.
    for (const PgnField& f : v->fields)
        if (f.bit_offset == row.field->field_bit && f.bit_length == row.field->field_bits && f.name == row.field->name)
            return &f;
    return nullptr;
}

std::string lookup_line(const PgnDatabase& db, const std::string& lookup)
{
    const PgnLookup* l = lookup.empty() ? nullptr : db.lookup_values(lookup);
    if (!l) return {};
    std::string out;
    for (const PgnLookupValue& v : l->values) {
        if (!out.empty()) out += ", ";
        out += (l->bits ? "bit " : "") + std::to_string(v.value) + " = " + v.name;
    }
    return out;
}

PlcField plc_field(const MapRow& row, const PgnDatabase& db, char point)
{
    PlcField p;
    p.first_byte = row.first_byte;
    p.last_byte = row.last_byte;
    const MapField* m = row.field;
    if (!m) {
        // Both ends are included: bytes 10 to 17 make 8 bytes, 64 bits.
        p.bits = (row.last_byte - row.first_byte + 1) * 8;
        p.notes = "fields unknown: the frame's bytes as they come";
        return p;
    }
    // With first_bit 20 and last_bit 35 the value starts at bit 4, is 16 bits long and runs from
    // byte 2 into byte 4, so a number gets a byte order below.
    p.bit = m->first_bit % 8;
    p.bits = m->last_bit - m->first_bit + 1;
    p.name = m->name;
    p.unit = m->unit;
    p.is_signed = m->is_signed ? "yes" : "no";
    p.resolution = plain_decimal(m->resolution, point);
    const PgnField* f = source_field(row, db);
    // Declared outside the branch because f may point to it until the end of the function.
    PgnField whole;
    if (!f) {
        whole.bit_offset = m->field_bit;
        whole.bit_length = m->field_bits;
        whole.is_signed = m->is_signed;
        f = &whole;
    }
    p.data_type = plc_data_type(*f);
    // FLOAT is not among the number types, yet its bytes have an order too.
    const bool numeric = is_number_type(f->field_type) || f->field_type == "FLOAT";
    if (numeric && m->first_bit / 8 != m->last_bit / 8) p.byte_order = "little-endian";
    p.offset = plain_decimal(f->offset, point);
    p.lookup = f->lookup;
    std::vector<std::string> notes;
    if (const std::string from = counts_from(*f, db); !from.empty()) notes.push_back(from);
    // A field cut by the frame's byte range. With field_bit 8, field_bits 32, first_bit 16 and
    // last_bit 23 the note reads "only bits 8-15 of the field's 32".
    if (p.bits != m->field_bits)
        notes.push_back("only bits " + std::to_string(m->first_bit - m->field_bit) + "-" +
                        std::to_string(m->last_bit - m->field_bit) + " of the field's " +
                        std::to_string(m->field_bits));
    for (std::string n : notes) {
        // A full stop at the end would clash with the "; " that joins the notes.
        if (n.ends_with('.')) n.pop_back();
        p.notes += (p.notes.empty() ? "" : "; ") + n;
    }
    return p;
}
