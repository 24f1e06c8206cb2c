#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "configurator/lang/lang_table.h"
#include "configurator/pgn/pgn_database.h"

// Advice on a frame list from what canboat knows of its PGNs. Advice never
// decides whether a list is accepted: the editors' checks alone do that.

// One receive row as the rules see it (numbers already converted).
struct ReceiveAdviceRow {
    int row = 0; // table row, from 1
    std::uint32_t pgn = 0;
    std::uint32_t source = 0;
    bool transport = false, fast = false;
    std::int64_t start = 0, count = 0; // Start Byte and Num Bytes, read when transport or fast
};

struct TransmitAdviceRow {
    int row = 0;
    std::uint32_t pgn = 0;
    std::uint32_t source = 0;
};

enum class AdviceKind {
    FastAlone,       // a fast-packet PGN received with neither Fast Packet nor Transport Protocol
    SingleMulti,     // a single-frame PGN with Fast Packet or Transport Protocol ticked
    PastLength,      // Start Byte + Num Bytes past the PGN's fixed length
    TransmitFast,    // a fast-packet PGN in the transmit list: the converter sends one 8-byte frame
    Duplicate,       // the same PGN and source address earlier in the same list
};

enum class AdviceCell { Pgn, NumBytes };

struct Advice {
    AdviceKind kind{};
    int row = 0;
    AdviceCell cell = AdviceCell::Pgn; // where the editors mark it
    std::uint32_t pgn = 0;
    std::uint32_t source = 0;
    std::uint32_t length = 0; // PastLength: the PGN's length
    std::int64_t end = 0;     // PastLength: Start Byte + Num Bytes
    int first_row = 0;        // Duplicate: the earlier row
    bool operator==(const Advice&) const = default;
};

std::vector<Advice> receive_advice(std::span<const ReceiveAdviceRow> rows, const PgnDatabase& db);
std::vector<Advice> transmit_advice(std::span<const TransmitAdviceRow> rows, const PgnDatabase& db);

// The advice in the user's words, e.g. "row 2: 129029 GNSS Position Data is a
// fast-packet PGN, but …".
std::string advice_text(const Advice& advice, const PgnDatabase& db, const LangTable& table);
