#pragma once
#include "configurator/editors/ui/frame_list_window.h"

// The NMEA 2000 frames the converter sends (Transmit_NMEA_2000_Frames.xml),
// each fed by 8 bytes of the PROFIBUS output data.
class TFTransmit_NMEA2000_Frame final : public FrameListWindow {
    Q_OBJECT
public:
    TFTransmit_NMEA2000_Frame(AppState& state, Dialogs& dialogs, QWidget* parent = nullptr);
};
