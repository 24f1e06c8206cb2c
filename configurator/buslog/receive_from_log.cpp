/*
 * Carries what a bus scan found over into the receive list. rows_for_pgns picks scan rows by PGN,
 * propose_receive_row turns one scan row into a proposed list row, and append_receive_rows writes
 * proposals below the list's last used row. Appending makes all its checks before the first cell
 * is written, so a refusal leaves the list as it was.
 */
#include "configurator/buslog/receive_from_log.h"

#include "common/text_to_number.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kSingleFrameBytes = 8;

} // namespace

ProposedReceiveRow propose_receive_row(const ScanRow& row, const PgnDatabase& db)
{
    ProposedReceiveRow p;
    p.pgn = row.pgn;
    p.source = row.source;
    p.mnemonic = row.name;
    std::uint32_t length = row.max_length;
    if (row.count == 0) {
        // Only incomplete messages: the database's length, else the largest fast packet.
        const auto variants = db.find(row.pgn);
        length = !variants.empty() && variants.front().length ? *variants.front().length : kFastPacketMaxBytes;
    }
    switch (row.transport) {
    case PgnType::Fast: p.fast = true; break;
    case PgnType::Iso: p.transport = true; break;
    default:
        // A PGN the database cannot place travels as the log showed it.
        if (length > kFastPacketMaxBytes) p.transport = true;
        else if (length > kSingleFrameBytes) p.fast = true;
        break;
    }
    // A fast-packet PGN whose length is over the fast-packet limit ends up with both ticks.
    if (p.fast && length > kFastPacketMaxBytes) p.transport = true;
    if (p.fast || p.transport) {
        // A length of 20 gives start 0 and count 20; a length of 0 is raised to 1. Single-frame
        // rows leave both at 0, and the append step writes those cells blank.
        p.start = 0;
        p.count = std::clamp<std::uint32_t>(length, 1, kMessageBytesMax);
    }
    return p;
}

// Rows count from 1. The -1 handed to Text_To_Number lies outside the source addresses 0 to 255,
// so it cannot pass for one.
bool receive_list_has(const FrameList& list, std::uint32_t pgn, std::uint8_t source)
{
    for (int r = 1; r <= list.used_rows(); ++r)
        if (Text_To_Number(list.cell(r, ReceiveCol::PGN), -1) == static_cast<std::int32_t>(pgn) &&
            Text_To_Number(list.cell(r, ReceiveCol::SourceAddress), -1) == source)
            return true;
    return false;
}

ReceiveAppend append_receive_rows(FrameList& list, std::span<const ProposedReceiveRow> rows)
{
    ReceiveAppend out;
    std::vector<const ProposedReceiveRow*> fresh;
    for (const ProposedReceiveRow& p : rows) {
        // A PGN and source pair proposed twice is added once, and the first proposal wins.
        const bool twice = std::any_of(fresh.begin(), fresh.end(), [&](const ProposedReceiveRow* f) {
            return f->pgn == p.pgn && f->source == p.source;
        });
        if (twice) continue;
        if (receive_list_has(list, p.pgn, p.source))
            out.already.push_back(p);
        else
            fresh.push_back(&p);
    }
    // Rows held below the end of the list would be neither kept nor overwritten safely.
    if (list.last_held_row() > list.used_rows()) {
        out.refusal = ReceiveAppend::Refusal::ListGap;
        out.gap_row = list.used_rows() + 1;
        out.error = "row " + std::to_string(list.used_rows() + 1) +
                    " has a blank PGN with rows below it: the list must end there before rows are added";
        return out;
    }
    const int after = list.used_rows();
    // Filling the list to exactly kFrameRows is allowed; only a row beyond that is refused, and
    // then none of the rows is written.
    if (after + static_cast<int>(fresh.size()) > kFrameRows) {
        out.refusal = ReceiveAppend::Refusal::NoRoom;
        out.room = kFrameRows - after;
        out.wanted = static_cast<int>(fresh.size());
        out.error = "the receive list has room for " + std::to_string(kFrameRows - after) + " more rows, not " +
                    std::to_string(fresh.size());
        return out;
    }
    // The end of the list was read once, before any write, so rows added in this loop cannot shift
    // where the next one goes.
    int r = after;
    for (const ProposedReceiveRow* p : fresh) {
        ++r;
        using C = ReceiveCol;
        list.set_cell(r, C::PGN, std::to_string(p->pgn));
        list.set_cell(r, C::SourceAddress, std::to_string(p->source));
        list.set_cell(r, C::TransportProtocol, p->transport ? kCheckOn : "");
        list.set_cell(r, C::FastPacket, p->fast ? kCheckOn : "");
        list.set_cell(r, C::StartByte, p->fast || p->transport ? std::to_string(p->start) : "");
        list.set_cell(r, C::NumBytes, p->fast || p->transport ? std::to_string(p->count) : "");
        // Blanked so that nothing left in the slot becomes part of the new row.
        for (int c : {int(C::CancelData), int(C::OnRequest), int(C::OnReq_Time)}) list.set_cell(r, c, "");
        list.set_cell(r, C::Mnemonic, p->mnemonic);
        ++out.appended;
    }
    return out;
}

// Rows come out grouped by the order of `pgns`, and in scan order within each PGN. With a source
// given, a PGN sent only by other sources counts as missing. The pointers refer to the scan's own
// rows, so the scan must outlive the choice and stay unchanged.
LogRowChoice rows_for_pgns(const BusScan& scan, std::span<const std::uint32_t> pgns, std::optional<std::uint8_t> source)
{
    LogRowChoice choice;
    for (std::uint32_t pgn : pgns) {
        bool found = false;
        for (const ScanRow& r : scan.rows())
            if (r.pgn == pgn && (!source || r.source == *source)) {
                choice.rows.push_back(&r);
                found = true;
            }
        if (!found) choice.missing.push_back(pgn);
    }
    return choice;
}
