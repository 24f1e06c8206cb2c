#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The one conversion of user texts to whole numbers, shared by the editors'
// checks, the project file readers and the update tool's edit boxes.
// Accepted: leading blanks, an optional sign, then decimal digits that fit a
// signed 32-bit value, or up to 8 significant hex digits behind "$", "0x",
// "0X", "x" or "X" taken as a 32-bit pattern ($FFFFFFFF is -1). The digits
// must run to the end of the text. Anything else gives nothing.
std::optional<std::int32_t> Try_Text_To_Number(std::string_view text);

// The same reading with a value for "not a number".
std::int32_t Text_To_Number(std::string_view text, std::int32_t default_value);

// Whether a text has the shape of such a number, whatever its size: blanks,
// a sign, then decimal digits only, or a hex prefix and hex digits only.
// Tells "a number too large to read" from "no number at all".
bool Has_Number_Shape(std::string_view text);
