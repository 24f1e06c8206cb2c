/*
 * Writes the two data map tables, input first, and after them the lookups too long for a cell.
 * map_table walks the rows of one area, puts a heading row before each frame and fills the cells
 * from plc_field. Long lookups are collected by name in a map that both calls share, and
 * lookup_tables then prints them, so it has to run last.
 */
#include "configurator/datamap/report_page.h"

#include "configurator/datamap/report_fields.h"
#include "configurator/pgn/pgn_describe.h"

#include <map>

namespace {

// A lookup listed in its cell up to this length; a longer one gets its own table after the maps.
constexpr std::size_t kInlineLookup = 160;

std::string frame_title(const MapBlock& b, const PgnDatabase& db)
{
    std::string t = "Row " + std::to_string(b.row) + ": " + pgn_title(b.pgn, db);
    if (!b.mnemonic.empty()) t += " (" + b.mnemonic + ")";
    t += ", source " + std::to_string(b.source);
    // A block without bytes has no range to name, since the last byte, start + count - 1, would
    // lie before the first. With nmea_start 0 and count 8 the range is 0 to 7.
    if (b.count) {
        t += ": PROFIBUS bytes " + byte_range(b.offset, b.end() - 1) + " hold NMEA 2000 bytes " +
             byte_range(b.nmea_start, b.nmea_start + b.count - 1);
    }
    return t;
}

void map_table(ReportPage& h, const ReportInput& in, const DataArea& area, std::map<std::string, std::string>& long_lookups)
{
    h.element("h2", area.input ? "PROFIBUS input data map" : "PROFIBUS output data map");
    // Holds for both maps but is printed once, above the input map, which comes first.
    if (area.input)
        h.element("p",
                  "Numbers are little-endian, as on the bus: a value's first PROFIBUS byte holds its least "
                  "significant byte. Bit 0 is a byte's least significant bit; Bit is where the value starts in its "
                  "first PROFIBUS byte, Bits its length. A value is its raw number times the resolution, plus the "
                  "offset, in the unit shown. The highest value a number field can hold means no data.",
                  "note");
    h.table(area.input ? "input-map" : "output-map",
            {"PROFIBUS byte", "Bit", "Bits", "NMEA 2000 byte", "Field", "Data type", "Byte order", "Resolution",
             "Offset", "Unit", "Signed", "Values and notes"});
    const MapBlock* frame = nullptr;
    for (const MapRow& r : map_rows(area)) {
        // A new block pointer starts a new frame. This relies on map_rows giving the rows of a
        // block one after another; mixed rows would repeat the headings.
        if (r.block != frame) {
            frame = r.block;
            h.spanning_row("frame", frame_title(*frame, *in.pgns));
            const std::string refused =
                row_refusal(in, area.input ? ReportList::Receive : ReportList::Transmit, frame->row);
            if (!refused.empty()) h.spanning_row("reason", refused);
        }
        const PlcField p = plc_field(r, *in.pgns);
        std::string values;
        if (!p.lookup.empty()) {
            const std::string line = lookup_line(*in.pgns, p.lookup);
            // The length is in bytes of the finished line, and exactly 160 still fits in the cell.
            if (line.size() <= kInlineLookup) values = line;
            else {
                values = "lookup " + p.lookup + ": see its values below";
                // Keyed by name, so a lookup used by several fields gets one table.
                long_lookups[p.lookup] = line;
            }
        }
        if (!p.notes.empty()) values += (values.empty() ? "" : "; ") + p.notes;
        const std::string refused = map_row_refusal(in, area, r);
        if (!refused.empty()) values += (values.empty() ? "" : "; ") + refused;
        // The index lists count cells from 0 and name the numeric cells, then those given the
        // "whole" style. Field (4) and the notes (11) get neither. Adding or moving a column means
        // changing both lists and the header.
        h.row({byte_range(p.first_byte, p.last_byte), std::to_string(p.bit), std::to_string(p.bits),
               byte_range(r.nmea_first, r.nmea_last), p.name, p.data_type, p.byte_order, p.resolution, p.offset,
               p.unit, p.is_signed, values},
              refused, {0, 1, 2, 3, 7, 8}, {5, 6, 9, 10});
    }
    h.end_table();
}

void lookup_tables(ReportPage& h, const ReportInput& in, const std::map<std::string, std::string>& long_lookups)
{
    if (long_lookups.empty()) return;
    h.element("h2", "Lookup values");
    for (const auto& [name, line] : long_lookups) {
        // Fetched again by name because the table needs the single values, while the collected
        // line is already joined. The map's order sorts the tables by name.
        const PgnLookup* l = in.pgns->lookup_values(name);
        if (!l) continue;
        h.element("h3", name);
        const std::string id = "lookup-" + name;
        // id must be a named string that outlives the call, as table takes a bare pointer. The
        // widths are percentages.
        h.table(id.c_str(), {l->bits ? "Bit" : "Value", "Name"}, {12, 88});
        for (const PgnLookupValue& v : l->values) h.row({std::to_string(v.value), v.name});
        h.end_table();
    }
}

} // namespace

void report_maps(ReportPage& h, const ReportInput& in)
{
    std::map<std::string, std::string> long_lookups;
    map_table(h, in, in.map->input, long_lookups);
    map_table(h, in, in.map->output, long_lookups);
    lookup_tables(h, in, long_lookups);
}
