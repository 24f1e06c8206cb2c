#include "configurator/datamap/report.h"

#include "configurator/datamap/map_rows.h"
#include "configurator/pgn/pgn_describe.h"

namespace {

// RFC 4180: a field with a comma, quote or line break goes in quotes, quotes doubled.
std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void line(std::string& out, const std::vector<std::string>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += csv_field(fields[i]);
    }
    out += "\r\n";
}

std::string name_of(std::uint32_t pgn, const PgnDatabase& db)
{
    const PgnVariant* v = db.single_variant(pgn);
    return v ? v->name : std::string();
}

} // namespace

std::string report_csv(const ReportInput& in)
{
    std::string out;
    line(out, {"direction", "profibus_first_byte", "profibus_last_byte", "row", "pgn", "pgn_name", "source",
               "mnemonic", "nmea2000_first_byte", "nmea2000_last_byte", "field", "first_bit", "last_bit",
               "resolution", "unit", "signed"});
    for (const DataArea* area : {&in.map->input, &in.map->output})
        for (const MapRow& r : map_rows(*area)) {
            const MapField* f = r.field;
            line(out, {area->input ? "input" : "output", std::to_string(r.first_byte), std::to_string(r.last_byte),
                       std::to_string(r.block->row), std::to_string(r.block->pgn), name_of(r.block->pgn, *in.pgns),
                       std::to_string(r.block->source), r.block->mnemonic, std::to_string(r.nmea_first),
                       std::to_string(r.nmea_last), f ? f->name : "", f ? std::to_string(f->first_bit) : "",
                       f ? std::to_string(f->last_bit) : "", f ? resolution_text(f->resolution) : "",
                       f ? f->unit : "", f ? (f->is_signed ? "yes" : "no") : ""});
        }
    return out;
}
