#include "configurator/editors/ui/pgn_cell_hints.h"

#include "common/text_to_number.h"
#include "configurator/editors/single_frame_cells.h"
#include "configurator/pgn/pgn_describe.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/tooltip_text.h"
#include "configurator/shell/ui/window_style.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>

#include <map>
#include <set>

namespace {

const QIcon& advice_mark()
{
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return icon;
}

} // namespace

std::vector<int> show_pgn_hints(QTableWidget* table, const FrameList& list, ListKind kind, const AppState& state)
{
    const PgnDatabaseLoad& pgns = state.Pgn_Database;
    std::map<std::pair<int, int>, QStringList> advice;
    if (pgns.available)
        for (const Advice& a : frame_list_advice(list, kind, pgns.database))
            advice[{a.row, advice_column(a, kind)}] << qs(advice_text(a, pgns.database, state.Lang_Table));
    if (kind == ListKind::Receive) {
        // The table's own header names, so the advice reads as the columns do.
        const QString ignored = qs(state.text(Txt::SingleFrameIgnored))
                                    .replace(QStringLiteral("%1"), qs(state.text(Txt::ReceiveFastPacketHeader)))
                                    .replace(QStringLiteral("%2"), qs(state.text(Txt::ReceiveTransportProtocolHeader)));
        for (int r = 1; r <= list.used_rows(); ++r)
            for (const int c : {int(ReceiveCol::StartByte), int(ReceiveCol::NumBytes)})
                if (ignored_single_frame_value(list, r, c)) advice[{r, c}] << ignored;
    }
    std::set<int> rows;
    for (const auto& entry : advice) rows.insert(entry.first.first);

    // The hints are the table's own data: its itemChanged must not call us again.
    const QSignalBlocker quiet(table);
    const int pgn_col = pgn_column(kind);
    const int used = list.used_rows();
    for (int r = 1; r <= kFrameRows; ++r) {
        for (int c = 1; c <= list.columns(); ++c) {
            QTableWidgetItem* item = table->item(r - 1, c - 1);
            if (!item) continue;
            QStringList hint;
            if (c == pgn_col && r <= used && pgns.available) {
                const auto pgn = Try_Text_To_Number(list.cell(r, c));
                if (pgn && *pgn >= 0 && *pgn <= 0x1FFFF)
                    hint << qs(pgn_hint(static_cast<std::uint32_t>(*pgn), pgns.database, state.Lang_Table));
            }
            const auto found = advice.find({r, c});
            const bool advised = found != advice.end();
            if (advised)
                for (const QString& line : found->second) hint << qs(state.text(Txt::PgnAdvicePrefix)) + line;
            const QString text = wrapped_hint(hint.join(QLatin1Char('\n')));
            if (item->toolTip() != text) item->setToolTip(text);
            if (item->data(kAdviceRole).toBool() != advised) {
                item->setData(kAdviceRole, advised);
                item->setData(Qt::DecorationRole, advised ? advice_mark() : QIcon());
            }
        }
    }
    return {rows.begin(), rows.end()};
}
