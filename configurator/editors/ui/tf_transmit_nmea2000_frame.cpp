#include "configurator/editors/ui/tf_transmit_nmea2000_frame.h"

#include "configurator/editors/frame_checks.h"
#include "configurator/shell/app_state.h"

namespace {

FrameWindowKind transmit_kind()
{
    const QColor cyan(0xE0, 0xFA, 0xFE), green(0xA8, 0xFF, 0xA8);
    FrameWindowKind kind;
    kind.schema = &transmit_schema();
    kind.file = &AppState::File_Transmit;
    kind.first_entry = 600;
    kind.copy_entry = 621;
    kind.header_hint_entry = 623;
    kind.button_hint_entry = 631;
    kind.delete_question_entry = 620;
    kind.client_width = 780;
    kind.widths = {40, 65, 65, 95, 75, 80, 60, 64, 210};
    kind.colours = {cyan, cyan, cyan, green, green, green, green, Qt::white};
    kind.fit_on_single_click = true;
    kind.check = &Controllo_dati_Transmit;
    return kind;
}

} // namespace

TFTransmit_NMEA2000_Frame::TFTransmit_NMEA2000_Frame(AppState& state, Dialogs& dialogs, QWidget* parent)
    : FrameListWindow(state, dialogs, transmit_kind(), parent)
{
    setObjectName(QStringLiteral("FTransmit_NMEA2000_Frame"));
}
