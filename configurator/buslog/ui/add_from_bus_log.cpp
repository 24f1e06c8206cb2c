#include "configurator/buslog/ui/add_from_bus_log.h"

#include "configurator/buslog/ui/bus_log_window.h"
#include "configurator/editors/ui/frame_list_window.h"
#include "configurator/editors/ui/table_widget_grid.h"
#include "configurator/shell/app_state.h"
#include "configurator/shell/ui/captions.h"
#include "configurator/shell/ui/dialogs.h"

#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kButtonLeft = 724;   // after Paste Row (606 + 110 + 8)
constexpr int kPasteRowEnd = 716;
constexpr int kButtonWidth = 110;  // as the other buttons
constexpr int kClientWidth = 848;  // the receive window's

// As wide as its caption needs in this language and font, from 110 px; it
// moves left into the gap after Paste Row rather than past the window's edge.
void place(QPushButton* button)
{
    const QStyle* style = button->style();
    const int need = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() +
                     2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int right = kClientWidth - 2;
    const int width = std::max(kButtonWidth, need);
    const int left = std::max(kPasteRowEnd + 2, std::min(kButtonLeft, right - width));
    button->setGeometry(left, 6, std::min(width, right - left), 28);
    // The row of seven buttons keeps its width on a screen narrower than the
    // window's designed width: the window grows past the screen rather than
    // cutting the last button.
    if (QWidget* panel = button->parentWidget()) panel->setMinimumWidth(kClientWidth);
}

} // namespace

QPushButton* make_add_from_bus_log_button(FrameListWindow& window, AppState& state, Dialogs& dialogs)
{
    QWidget* panel = window.findChild<QWidget*>(QStringLiteral("P_Button"));
    auto* button = make_control<QPushButton>(panel ? panel : &window, "Btn_AddFromLog", kButtonLeft, 6, kButtonWidth, 28);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, &window,
                     [&window, &state, &dialogs] { Add_From_Bus_Log(window, state, dialogs); });
    set_add_from_bus_log_texts(button, state);
    return button;
}

void set_add_from_bus_log_texts(QPushButton* button, const AppState& state)
{
    apply_captions(state, {{button, Txt::BusLogAddFromLog, Txt::BusLogAddFromLogHint}});
    place(button);
}

int Add_From_Bus_Log(FrameListWindow& window, AppState& state, Dialogs& dialogs)
{
    FrameList list = window.current_list();
    BusLogWindow log(state, dialogs, list, &window);
    if (log.exec() != QDialog::Accepted) return 0;
    const std::vector<ProposedReceiveRow> rows = log.chosen_rows();
    const int before = list.used_rows();
    const ReceiveAppend added = append_receive_rows(list, rows);
    switch (added.refusal) {
    case ReceiveAppend::Refusal::None: break;
    case ReceiveAppend::Refusal::NoRoom:
        dialogs.error(&window, qs(state.text(Txt::BusLogNoRoom))
                                   .replace(QStringLiteral("%1"), QString::number(added.room))
                                   .replace(QStringLiteral("%2"), QString::number(added.wanted)));
        return 0;
    case ReceiveAppend::Refusal::ListGap:
        dialogs.error(&window, qs(state.text(Txt::BusLogListGap)).replace(QStringLiteral("%1"), QString::number(added.gap_row)));
        return 0;
    }
    TableWidgetGrid& grid = window.grid();
    for (int r = before + 1; r <= before + added.appended; ++r)
        for (int c = 1; c <= list.columns(); ++c) grid.set_cell(r, c, list.cell(r, c));
    if (added.appended > 0) grid.set_current(before + 1, 1);
    return added.appended;
}
