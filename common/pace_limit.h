#pragma once
#include <string_view>

// The longest fixed gap between the frame lines of a command, in
// microseconds: a second. Both the update tool (--pace) and the
// configurator's CAN update window accept 0 to this.
inline constexpr int Max_Pace_Microseconds = 1000000;

// The word for the 10 ms line pace in --pace and in stored settings. The
// pace had another name before; settings written then still hold it, so
// both the tool and the configurator read it as this pace.
inline constexpr const char* Pace_Standard_Word = "standard";
inline constexpr const char* Pace_Former_Standard_Word = "described";

// True for either word of the 10 ms line pace.
inline bool is_standard_pace_word(std::string_view word)
{
    return word == Pace_Standard_Word || word == Pace_Former_Standard_Word;
}
