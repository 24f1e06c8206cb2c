#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "configurator/buslog/bus_scan.h"
#include "configurator/editors/frame_list.h"

// Receive rows proposed from what a bus log holds.

struct ProposedReceiveRow {
    std::uint32_t pgn = 0;
    std::uint8_t source = 0;
    bool transport = false; // Transport Protocol: the ISO transport protocol carries it
    bool fast = false;      // Fast Packet
    std::uint32_t start = 0, count = 0; // Start Byte and Num Bytes: the whole message
    std::string mnemonic;   // canboat's name
    bool operator==(const ProposedReceiveRow&) const = default;
};

// A row for `row` of the scan: ticks as the PGN travels, the whole message
// as the byte range (multi-packet rows only: a single frame always takes 8).
ProposedReceiveRow propose_receive_row(const ScanRow& row, const PgnDatabase& db);

// Whether the list's rows (up to its end) hold this PGN and source address.
bool receive_list_has(const FrameList& list, std::uint32_t pgn, std::uint8_t source);

struct ReceiveAppend {
    int appended = 0;
    std::vector<ProposedReceiveRow> already; // in the list before: not added twice
    std::optional<std::string> error;        // nothing appended, and why
    enum class Refusal { None, NoRoom, ListGap } refusal = Refusal::None;
    int room = 0, wanted = 0; // NoRoom: free slots after the list, rows to add
    int gap_row = 0;          // ListGap: the blank row with rows below it
};

// Appends the rows after the list's last row, leaving out those already in it.
ReceiveAppend append_receive_rows(FrameList& list, std::span<const ProposedReceiveRow> rows);

// The rows of the scan for the PGNs `pgns` (and the one source when given),
// in the scan's order; a PGN the log does not hold is named in `missing`.
struct LogRowChoice {
    std::vector<const ScanRow*> rows;
    std::vector<std::uint32_t> missing;
};
LogRowChoice rows_for_pgns(const BusScan& scan, std::span<const std::uint32_t> pgns, std::optional<std::uint8_t> source);
