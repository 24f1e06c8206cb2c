#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "configurator/datamap/data_map.h"

// The data map as lines for tables and tag lists: one line per carried field,
// or one per frame where canboat cannot tell its fields.
struct MapRow {
    const MapBlock* block = nullptr;
    const MapField* field = nullptr; // null: the frame's bytes as a whole
    std::uint32_t first_byte = 0, last_byte = 0;   // PROFIBUS
    std::uint32_t nmea_first = 0, nmea_last = 0;   // bytes of the NMEA 2000 message data
};

std::vector<MapRow> map_rows(const DataArea& area);

// Numbers as the report shows them: "8-11" or "8" for one; a resolution in
// its shortest exact form ("0.0001", "1e-16").
std::string byte_range(std::uint32_t first, std::uint32_t last);
std::string resolution_text(const std::optional<double>& resolution);
