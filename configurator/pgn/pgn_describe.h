#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "configurator/lang/lang_table.h"
#include "configurator/pgn/pgn_database.h"

// How a PGN is named to the user, from the database and the string table.

// "%1", "%2", … in `pattern` replaced by the arguments in order.
std::string fill_text(std::string_view pattern, std::initializer_list<std::string_view> args);

// "127250 Vessel Heading"; the bare number when the PGN is unknown or has
// several definitions.
std::string pgn_title(std::uint32_t pgn, const PgnDatabase& db);

// The hint of a PGN cell: "127250 Vessel Heading — single frame, 8 bytes";
// "… not in the PGN database"; for several definitions one line each.
std::string pgn_hint(std::uint32_t pgn, const PgnDatabase& db, const LangTable& table);

// How every definition of `pgn` travels, when they all agree.
std::optional<PgnType> pgn_common_type(std::uint32_t pgn, const PgnDatabase& db);

// The fixed length every definition of `pgn` shares, in bytes.
std::optional<std::uint32_t> pgn_common_length(std::uint32_t pgn, const PgnDatabase& db);
