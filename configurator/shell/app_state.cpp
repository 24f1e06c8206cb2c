#include "configurator/shell/app_state.h"

void AppState::Set_Files()
{
    // With no project open the paths stay empty, so nothing can touch a file
    // in whatever folder the program happens to run in.
    if (Proj_Path.empty()) {
        File_ParGen.clear();
        File_Receive.clear();
        File_Transmit.clear();
        return;
    }
    File_ParGen = Proj_Path / "ParGen.xml";
    File_Receive = Proj_Path / "Receive_NMEA_2000_Frames.xml";
    File_Transmit = Proj_Path / "Transmit_NMEA_2000_Frames.xml";
}
