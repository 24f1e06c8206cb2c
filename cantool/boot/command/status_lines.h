#pragma once
#include <string>

// The three status lines of the automatic panel (INIT, FIRMWARE, PROJECT) and
// the bit-rate names, as logic shared by the window and the run without one.

enum class StatusColour { Black, Grey, Lime, Red, Green, Blue };

struct StatusText {
    std::string text;   // empty for a code the line does not have
    StatusColour colour = StatusColour::Black;
};

enum class StatusLine { Init, Firm, Proj };

StatusText status_text(StatusLine line, int code);

// Caption in front of each line: "INIT :", "FIRMWARE :", "PROJECT :".
const char* status_caption(StatusLine line);

// Codes of the lines.
namespace status {
inline constexpr int Waiting = 0;              // Init only; Firm/Proj: "Not Used"
inline constexpr int Init_Ok = 1, Init_Not_Found = 2, Init_Protection = 3;
inline constexpr int Not_Used = 0, Pending = 1, Ok = 2, Writing = 3, Reading = 4, Error = 5,
                     Error_After_Read = 6, File_Not_Found = 7, Firm_Protection = 8, Proj_Protection = 9;
} // namespace status

// "5 Kbit/s" … "1 Mbit/s" for the indices 1–11, the empty text otherwise.
std::string STR_Baudrate(int baud);
