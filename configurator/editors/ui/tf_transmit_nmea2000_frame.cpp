#include "configurator/editors/ui/tf_transmit_nmea2000_frame.h"

#include "configurator/editors/frame_checks.h"
#include "configurator/shell/app_state.h"

namespace {

FrameWindowSpec transmit_spec()
{
    const QColor cyan(0xE0, 0xFA, 0xFE), green(0xA8, 0xFF, 0xA8);
    FrameWindowSpec spec;
    spec.format = &transmit_format();
    spec.file = &AppState::File_Transmit;
    spec.first_entry = 600;
    spec.copy_entry = 621;
    spec.header_hint_entry = 623;
    spec.button_hint_entry = 631;
    spec.delete_question_entry = 620;
    spec.client_width = 780;
    spec.widths = {40, 65, 65, 95, 75, 80, 60, 64, 210};
    spec.colours = {cyan, cyan, cyan, green, green, green, green, Qt::white};
    spec.fit_on_single_click = true;
    spec.check = &Controllo_dati_Transmit;
    return spec;
}

} // namespace

TFTransmit_NMEA2000_Frame::TFTransmit_NMEA2000_Frame(AppState& state, Dialogs& dialogs, QWidget* parent)
    : FrameListWindow(state, dialogs, transmit_spec(), parent)
{
    setObjectName(QStringLiteral("FTransmit_NMEA2000_Frame"));
}
