/*
 * Turns the text cells of a frame list table into typed rows and hands them to the advice rules. A
 * row must give a PGN and a source address that are numbers in range, otherwise it is left out
 * before the rules run. The column constants are the single link between table layout and rules,
 * used both to read cells and to place advice.
 */
#include "configurator/pgn/frame_list_advice.h"

#include "common/text_to_number.h"

#include <optional>

namespace {

// Receive: 1 PGN, 2 Source, 3 Transport, 4 Fast Packet, 5 Start, 6 Count.
// Transmit: 1 Priority, 2 PGN, 3 Source.
constexpr int kReceivePgn = 1, kReceiveSource = 2, kTransport = 3, kFast = 4, kStart = 5, kCount = 6;
constexpr int kTransmitPgn = 2, kTransmitSource = 3;

// Limits are inclusive and zero is accepted, so with high = 255 the texts "0" and "255" pass while
// "256" and "-1" give nothing. The sign is checked before the cast, which would turn -1 into a
// huge unsigned number.
std::optional<std::uint32_t> in_range(const std::string& text, std::int32_t high)
{
    const auto v = Try_Text_To_Number(text);
    if (!v || *v < 0 || *v > high) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

} // namespace

int pgn_column(ListKind kind)
{
    return kind == ListKind::Receive ? kReceivePgn : kTransmitPgn;
}

int advice_column(const Advice& advice, ListKind kind)
{
    return advice.cell == AdviceCell::NumBytes ? kCount : pgn_column(kind);
}

std::vector<Advice> frame_list_advice(const FrameList& list, ListKind kind, const PgnDatabase& db)
{
    const int used = list.used_rows();
    if (kind == ListKind::Receive) {
        std::vector<ReceiveAdviceRow> rows;
        // Each kept row carries its own table number, so skipping row 2 still lets advice for row
        // 3 point at row 3.
        for (int r = 1; r <= used; ++r) {
            const auto pgn = in_range(list.cell(r, kReceivePgn), 0x1FFFF);
            const auto source = in_range(list.cell(r, kReceiveSource), 255);
            if (!pgn || !source) continue;
            ReceiveAdviceRow row{r, *pgn, *source, list.is_checked(r, kTransport), list.is_checked(r, kFast)};
            // Unlike the PGN and the source address, these two cells never cause the row to be
            // skipped.
            row.start = Text_To_Number(list.cell(r, kStart), 0);
            row.count = Text_To_Number(list.cell(r, kCount), 0);
            rows.push_back(row);
        }
        return receive_advice(rows, db);
    }
    std::vector<TransmitAdviceRow> rows;
    for (int r = 1; r <= used; ++r) {
        const auto pgn = in_range(list.cell(r, kTransmitPgn), 0x1FFFF);
        const auto source = in_range(list.cell(r, kTransmitSource), 255);
        if (pgn && source) rows.push_back({r, *pgn, *source});
    }
    return transmit_advice(rows, db);
}
