#include "configurator/editors/ui/tf_receive_nmea2000_frame.h"

#include "configurator/buslog/ui/add_from_bus_log.h"
#include "configurator/editors/frame_checks.h"
#include "configurator/shell/app_state.h"

namespace {

FrameWindowKind receive_kind()
{
    const QColor cyan(0xE0, 0xFA, 0xFE), yellow(0xFF, 0xFF, 0xA8), pink(0xFC, 0xD6, 0xF4), green(0xA8, 0xFF, 0xA8);
    FrameWindowKind kind;
    kind.schema = &receive_schema();
    kind.file = &AppState::File_Receive;
    using T = Txt;
    kind.caption = T::ReceiveCaption;
    kind.description = T::ReceiveDescription;
    kind.button_captions = {T::ReceiveOk,       T::ReceiveCancel,  T::ReceiveDeleteRow,
                            T::ReceiveInsertRow, T::ReceiveCopyRow, T::ReceivePasteRow};
    kind.button_hints = {T::ReceiveOkHint,        T::ReceiveCancelHint,  T::ReceiveDeleteRowHint,
                         T::ReceiveInsertRowHint, T::ReceiveCopyRowHint, T::ReceivePasteRowHint};
    kind.headers = {T::ReceiveRowNumberHeader,   T::ReceivePgnHeader,        T::ReceiveSourceAddressHeader,
                    T::ReceiveTransportProtocolHeader, T::ReceiveFastPacketHeader, T::ReceiveStartByteHeader,
                    T::ReceiveNumBytesHeader,    T::ReceiveCancelDataHeader, T::ReceiveOnRequestHeader,
                    T::ReceiveTimeHeader,        T::ReceiveMnemonicHeader};
    kind.header_hints = {T::ReceivePgnHint,       T::ReceiveSourceAddressHint, T::ReceiveTransportProtocolHint,
                         T::ReceiveFastPacketHint, T::ReceiveStartByteHint,    T::ReceiveNumBytesHint,
                         T::ReceiveCancelDataHint, T::ReceiveOnRequestHint,    T::ReceiveTimeHint,
                         T::ReceiveMnemonicHint};
    kind.delete_question = T::ReceiveDeleteRowQuestion;
    kind.client_width = 848;
    kind.widths = {40, 65, 95, 115, 75, 65, 71, 75, 75, 64, 84};
    kind.colours = {cyan, cyan, yellow, yellow, yellow, yellow, pink, green, green, Qt::white};
    kind.fit_on_single_click = false;
    kind.check = &Controllo_dati_Receive;
    return kind;
}

} // namespace

TFReceive_NMEA2000_Frame::TFReceive_NMEA2000_Frame(AppState& state, Dialogs& dialogs, QWidget* parent)
    : FrameListWindow(state, dialogs, receive_kind(), parent), state_(state)
{
    setObjectName(QStringLiteral("FReceive_NMEA2000_Frame"));
    Btn_AddFromLog = make_add_from_bus_log_button(*this, state, dialogs);
}

void TFReceive_NMEA2000_Frame::Set_Lang()
{
    FrameListWindow::Set_Lang();
    if (Btn_AddFromLog) set_add_from_bus_log_texts(Btn_AddFromLog, state_);
}
