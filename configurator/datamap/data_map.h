#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "configurator/generators/bank_image.h"
#include "configurator/generators/gsd_modules.h"
#include "configurator/pgn/pgn_database.h"

// Where each frame's bytes lie in the PROFIBUS data, taken from the compiled
// image itself (Data_Offset, Start_Byte, Num_Bytes), and where canboat knows
// them, which fields those bytes carry.

// The most a DP slave exchanges in each direction.
inline constexpr std::uint32_t kProfibusLimit = 244;

// The part of one canboat field that a block carries.
struct MapField {
    std::string name;
    std::uint32_t first_bit = 0, last_bit = 0;         // carried bits of the NMEA 2000 message data
    std::uint32_t field_bit = 0, field_bits = 0;       // the whole field
    std::uint32_t first_byte = 0, last_byte = 0;       // PROFIBUS bytes that hold the carried bits
    std::optional<double> resolution;
    std::string unit;
    bool is_signed = false;
};

// One frame's bytes.
struct MapBlock {
    int row = 0; // list row, from 1
    // The row's values back from its identifier (can_identifier.h): a transmit
    // priority is bits 26-31, as the project's Priority compiles, not masked to 7.
    std::uint32_t priority = 0, pgn = 0, source = 0;
    std::string mnemonic;
    std::uint8_t flags = 0;
    std::uint32_t offset = 0;     // Data_Offset: first PROFIBUS byte
    std::uint32_t nmea_start = 0; // Start_Byte: first byte of the NMEA 2000 message data
    std::uint32_t count = 0;      // Num_Bytes
    std::vector<MapField> fields; // in bit order; empty when canboat cannot tell
    std::uint32_t end() const { return offset + count; }
};

struct DataArea {
    bool input = true;
    std::uint32_t length = 0; // Input_Length / Output_Length
    std::vector<MapBlock> blocks;
    std::vector<GsdModule> modules; // this direction's modules
};

struct DataMap {
    DataArea input, output;
    bool module_per_frame = false;
    bool modules_known = false; // the GSD modules could be read (ParGen.xml present)
};

// The frames' mnemonics by list row (index 0 for row 1); may be shorter than the list.
struct ListMnemonics {
    std::vector<std::string> receive, transmit;
};

DataMap build_data_map(const BankImage& image, const ListMnemonics& mnemonics, const PgnDatabase& db,
                       const std::optional<std::vector<GsdModule>>& modules);

// What one PROFIBUS byte holds: its frame (or none) and the fields in it.
struct ByteInfo {
    const MapBlock* block = nullptr;
    std::uint32_t nmea_byte = 0;
    std::vector<const MapField*> fields;
};
ByteInfo byte_info(const DataArea& area, std::uint32_t byte);

// The GSD module that holds `byte` of this direction, or null.
const GsdModule* module_at(const DataArea& area, std::uint32_t byte);
