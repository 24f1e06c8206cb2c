/*
 * Applies the advice rules to rows whose numbers are already converted and turns each result into
 * a sentence for the user. Each list is walked once for rules that look at a row alone, then once
 * more for duplicates, so the result is grouped by rule pass and not sorted by row. Type and
 * length come from the database only when all definitions of a PGN agree; an unknown or ambiguous
 * PGN can still get duplicate advice.
 */
#include "configurator/pgn/pgn_advice.h"

#include "configurator/pgn/pgn_describe.h"
#include "configurator/lang/txt.h"

#include <map>
#include <utility>

namespace {

// Earlier rows with the same PGN and source address.
template <typename Row>
void add_duplicates(std::span<const Row> rows, std::vector<Advice>& out)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> seen;
    for (const Row& r : rows) {
        // emplace leaves an existing entry alone, so the map keeps the first row of each pair.
        // With the same pair in rows 2, 5 and 7, rows 5 and 7 both name row 2.
        const auto [it, inserted] = seen.emplace(std::make_pair(r.pgn, r.source), r.row);
        if (!inserted) {
            Advice a{AdviceKind::Duplicate, r.row, AdviceCell::Pgn, r.pgn, r.source};
            a.first_row = it->second;
            out.push_back(a);
        }
    }
}

} // namespace

std::vector<Advice> receive_advice(std::span<const ReceiveAdviceRow> rows, const PgnDatabase& db)
{
    std::vector<Advice> out;
    for (const ReceiveAdviceRow& r : rows) {
        const bool multi = r.transport || r.fast;
        // Iso, Mixed, Other and an empty result match neither test below, so they give no advice
        // on the type.
        const auto type = pgn_common_type(r.pgn, db);
        if (type == PgnType::Fast && !multi) out.push_back({AdviceKind::FastAlone, r.row, AdviceCell::Pgn, r.pgn, r.source});
        if (type == PgnType::Single && multi)
            out.push_back({AdviceKind::SingleMulti, r.row, AdviceCell::Pgn, r.pgn, r.source});
        // Start Byte and Num Bytes only count for a multi-packet row; a single
        // frame always brings its 8 bytes.
        if (const auto length = pgn_common_length(r.pgn, db); multi && length && r.start + r.count > *length) {
            // The end is one past the last byte wanted: for a length of 43, start 40 with count 3
            // ends at 43 and passes, while count 4 ends at 44 and is reported.
            Advice a{AdviceKind::PastLength, r.row, AdviceCell::NumBytes, r.pgn, r.source};
            a.length = *length;
            a.end = r.start + r.count;
            out.push_back(a);
        }
    }
    add_duplicates(rows, out);
    return out;
}

std::vector<Advice> transmit_advice(std::span<const TransmitAdviceRow> rows, const PgnDatabase& db)
{
    std::vector<Advice> out;
    for (const TransmitAdviceRow& r : rows)
        if (pgn_common_type(r.pgn, db) == PgnType::Fast)
            out.push_back({AdviceKind::TransmitFast, r.row, AdviceCell::Pgn, r.pgn, r.source});
    add_duplicates(rows, out);
    return out;
}

// The order of the arguments is a contract with the string table: %1 is the row for every kind,
// but the title is %4 for PastLength and %2 for the others. Reordering them here means changing
// the texts too.
std::string advice_text(const Advice& a, const PgnDatabase& db, const LangTable& table)
{
    const std::string row = std::to_string(a.row);
    const std::string title = pgn_title(a.pgn, db);
    switch (a.kind) {
    case AdviceKind::FastAlone: return fill_text(table.text(Txt::PgnAdviceFastAlone), {row, title});
    case AdviceKind::SingleMulti: return fill_text(table.text(Txt::PgnAdviceSingleMulti), {row, title});
    case AdviceKind::PastLength:
        return fill_text(table.text(Txt::PgnAdvicePastLength),
                         {row, std::to_string(a.end), std::to_string(a.length), title});
    case AdviceKind::TransmitFast: return fill_text(table.text(Txt::PgnAdviceTransmitFast), {row, title});
    case AdviceKind::Duplicate:
        return fill_text(table.text(Txt::PgnAdviceDuplicate),
                         {row, title, std::to_string(a.source), std::to_string(a.first_row)});
    }
    // Reached only by a kind outside the enum, as each enumerator returns above.
    return {};
}
