#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "configurator/pgn/pgn_database.h"

// What canboat's database says of the messages a log holds.

// How `pgn` travels: its own entries when they agree, else the database's
// fallback entry for the range it lies in (proprietary and standardized
// ranges); Other when neither says.
PgnType pgn_transport(std::uint32_t pgn, const PgnDatabase& db);

// The definition that describes `message`: the only one, or the one whose
// fields with a fixed value (the manufacturer code of a proprietary PGN)
// match, or the range's fallback entry; nothing when none fits.
const PgnVariant* pgn_definition(std::uint32_t pgn, std::span<const std::uint8_t> message, const PgnDatabase& db);

struct DecodedField {
    std::string name;
    std::string value; // "6.23 m/s", "True" (a lookup's name), "no data", "\"TEXT\""
    bool operator==(const DecodedField&) const = default;
};

// The fields of `message` one by one, as far as their places are fixed;
// reserved and spare bits are left out.
std::vector<DecodedField> decode_message(const PgnVariant& definition, std::span<const std::uint8_t> message,
                                         const PgnDatabase& db);
