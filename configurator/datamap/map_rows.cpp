/*
 * Flattens a data area into table rows and formats their numbers; the rows point into the area,
 * which must outlive them.
 */
#include "configurator/datamap/map_rows.h"

#include <cstdio>
#include <cstdlib>

std::vector<MapRow> map_rows(const DataArea& area)
{
    std::vector<MapRow> rows;
    for (const MapBlock& b : area.blocks) {
        // An empty block has no last byte: end() - 1 would lie before its offset.
        if (b.count == 0) continue;
        if (b.fields.empty()) {
            rows.push_back({&b, nullptr, b.offset, b.end() - 1, b.nmea_start, b.nmea_start + b.count - 1});
            continue;
        }
        for (const MapField& f : b.fields)
            rows.push_back({&b, &f, f.first_byte, f.last_byte, f.first_bit / 8, f.last_bit / 8});
    }
    return rows;
}

std::string byte_range(std::uint32_t first, std::uint32_t last)
{
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::string resolution_text(const std::optional<double>& resolution)
{
    if (!resolution) return {};
    // The fewest digits that read back as the same number.
    char buf[32];
    // 17 significant digits are enough for any finite double; 0.0125 already stops at three.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, *resolution);
        if (std::strtod(buf, nullptr) == *resolution) break;
    }
    return buf;
}
