/*
 * Writes the data map as separated text: one header line, then a line per map row, the input area
 * before the output area. The values come from plc_field and map_row_refusal, which also feed the
 * HTML maps, so both outputs describe a row alike. Each cell passes through csv_field on its way
 * out.
 */
#include "configurator/datamap/report.h"

#include "configurator/datamap/map_rows.h"
#include "configurator/datamap/report_fields.h"
#include "configurator/datamap/report_format.h"

namespace {

// RFC 4180: a field with the separator, a quote or a line break goes in quotes, quotes doubled.
std::string csv_field(std::string_view text, char separator)
{
    // The closing '\0' only ends the array as a C string for find_first_of. The separator decides
    // what needs quotes: 0,01 is quoted between commas but stays bare between semicolons.
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    if (text.find_first_of(special) == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void line(std::string& out, const std::vector<std::string>& fields, char separator)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += separator;
        out += csv_field(fields[i], separator);
    }
    out += "\r\n";
}

std::string name_of(std::uint32_t pgn, const PgnDatabase& db)
{
    // Without a single variant for the PGN the name stays empty; the pgn column still carries the
    // number.
    const PgnVariant* v = db.single_variant(pgn);
    return v ? v->name : std::string();
}

} // namespace

std::string report_csv(const ReportInput& in, char separator)
{
    const char point = separator == ';' ? ',' : '.';
    std::string out;
    line(out,
         {"direction", "profibus_first_byte", "profibus_last_byte", "profibus_bit", "bits", "row", "pgn", "pgn_name",
          "source", "mnemonic", "nmea2000_first_byte", "nmea2000_last_byte", "field", "first_bit", "last_bit",
          "data_type", "byte_order", "resolution", "offset", "unit", "signed", "values", "notes", "check"},
         separator);
    for (const DataArea* area : {&in.map->input, &in.map->output})
        for (const MapRow& r : map_rows(*area)) {
            // Null for a frame without known fields; its first_bit and last_bit cells are then
            // empty.
            const MapField* f = r.field;
            const PlcField p = plc_field(r, *in.pgns, point);
            // The 24 values must stay in the order of the 24 header names above, since nothing
            // else ties a value to its column.
            line(out,
                 {area->input ? "input" : "output", std::to_string(p.first_byte), std::to_string(p.last_byte),
                  std::to_string(p.bit), std::to_string(p.bits), std::to_string(r.block->row),
                  std::to_string(r.block->pgn), name_of(r.block->pgn, *in.pgns), std::to_string(r.block->source),
                  r.block->mnemonic, std::to_string(r.nmea_first), std::to_string(r.nmea_last), p.name,
                  f ? std::to_string(f->first_bit) : "", f ? std::to_string(f->last_bit) : "", p.data_type,
                  p.byte_order, p.resolution, p.offset, p.unit, p.is_signed, lookup_line(*in.pgns, p.lookup),
                  p.notes, map_row_refusal(in, *area, r)},
                 separator);
        }
    return out;
}
