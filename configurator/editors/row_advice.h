#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/editors/frame_list.h"
#include "configurator/lang/lang_table.h"

// Rules over one frame-list row that never refuse it but tell the user that
// the device gets something other than the row seems to say. Ticks are read
// as the image compiler reads them (upper-cased, so "y" counts).

// A single-frame receive row (neither Transport Protocol nor Fast Packet
// ticked) carries its 8 data bytes from byte 0: the columns among Start Byte
// and Num Bytes whose text says otherwise (ReceiveCol::StartByte,
// ReceiveCol::NumBytes), which the image does not hold. Empty for a
// multi-packet row, or when both cells are blank, 0 and 8.
std::vector<int> single_frame_ignored_columns(const FrameList& list, int row);

// A transmit row with none of On Request, Data Change, On Timer ticked: the
// device never sends it.
bool transmit_without_trigger(const FrameList& list, int row);

// A number text that reads differently from how it looks: a sign in front of
// a hex pattern ("-$FFFFFFF6" reads as 10, "-$FFFFFFFF" as 1). The value read,
// or nothing for a text that looks as it reads.
std::optional<std::int32_t> reads_unlike_it_looks(std::string_view text);

// What a number text reads as, in words: "reads as 131072", "is empty",
// "is no number", "is too large for a whole number (2147483647 at most)".
std::string number_reading(std::string_view text);

// The header of a frame-list column as the string table names it
// ("Start Byte", "Time(ms)"), for texts that name a column.
Txt frame_column_header(bool receive, int col);
std::string frame_column_header_text(bool receive, int col, const LangTable& table);
