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
    using T = Txt;
    kind.caption = T::TransmitCaption;
    kind.description = T::TransmitDescription;
    kind.button_captions = {T::TransmitOk,        T::TransmitCancel,  T::TransmitDeleteRow,
                            T::TransmitInsertRow, T::TransmitCopyRow, T::TransmitPasteRow};
    kind.button_hints = {T::TransmitOkHint,        T::TransmitCancelHint,  T::TransmitDeleteRowHint,
                         T::TransmitInsertRowHint, T::TransmitCopyRowHint, T::TransmitPasteRowHint};
    kind.headers = {T::TransmitRowNumberHeader, T::TransmitPriorityHeader, T::TransmitPgnHeader,
                    T::TransmitSourceAddressHeader, T::TransmitOnRequestHeader, T::TransmitDataChangeHeader,
                    T::TransmitOnTimerHeader,   T::TransmitTimeHeader,     T::TransmitMnemonicHeader};
    kind.header_hints = {T::TransmitPriorityHint,  T::TransmitPgnHint,        T::TransmitSourceAddressHint,
                         T::TransmitOnRequestHint, T::TransmitDataChangeHint, T::TransmitOnTimerHint,
                         T::TransmitTimeHint,      T::TransmitMnemonicHint};
    kind.delete_question = T::TransmitDeleteRowQuestion;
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
