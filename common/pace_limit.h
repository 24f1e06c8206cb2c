#pragma once

// The longest fixed gap between the frame lines of a command, in
// microseconds: a second. Both the update tool (--pace) and the
// configurator's CAN update window accept 0 to this.
inline constexpr int Max_Pace_Microseconds = 1000000;
