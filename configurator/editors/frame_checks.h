#pragma once
#include <optional>
#include <string>

#include "configurator/editors/frame_list.h"
#include "configurator/lang/lang_table.h"

// The first refused cell of a frame list: the table row and the string-table
// index of the failure's text.
struct FrameCheckFailure {
    int row = 0;
    Txt entry = Txt::None;
    bool operator==(const FrameCheckFailure&) const = default;
};

// Receive list: PGN, Source Address, the 1785-byte bounds of a multi-packet
// frame, the 244-byte running sum, and the request period when On Request is ticked.
std::optional<FrameCheckFailure> check_receive_frames(const FrameList& list);

// Transmit list: Priority, PGN, Source Address, and the period when On Timer is ticked.
std::optional<FrameCheckFailure> check_transmit_frames(const FrameList& list);

// The message the windows show for a refused receive list: "Error in row ",
// the row number, then the failure's text, run together; nothing when the list passes.
std::optional<std::string> Controllo_dati_Receive(const FrameList& list, const LangTable& table);

// The same for the transmit list, with its own "Error in row " in front.
std::optional<std::string> Controllo_dati_Transmit(const FrameList& list, const LangTable& table);
