#pragma once
#include "configurator/editors/ui/frame_list_window.h"

// The NMEA 2000 frames the converter receives (Receive_NMEA_2000_Frames.xml):
// where each frame's bytes land in the PROFIBUS input data.
class TFReceive_NMEA2000_Frame final : public FrameListWindow {
    Q_OBJECT
public:
    TFReceive_NMEA2000_Frame(AppState& state, Dialogs& dialogs, QWidget* parent = nullptr);
    void Set_Lang() override;

private:
    AppState& state_;
    QPushButton* Btn_AddFromLog = nullptr; // "Add from bus log…"
};
