#pragma once

// String-table entries of the PGN hints and advice (block 800).
namespace pgn_text {
constexpr int Not_In_Database = 800;  // "not in the PGN database"
constexpr int Type_Single = 801;      // "single frame"
constexpr int Type_Fast = 802;        // "fast packet"
constexpr int Type_Iso = 803;         // "multi-packet (ISO transport protocol)"
constexpr int Type_Mixed = 804;       // "single frame or multi-packet"
constexpr int Length_Bytes = 805;     // "%1 bytes"
constexpr int Length_Variable = 806;  // "variable length"
constexpr int Unavailable = 807;      // "PGN names are unavailable: %1"
constexpr int Several = 808;          // "%1 definitions:"
constexpr int Advice_Prefix = 809;    // "advice: "
constexpr int Advice_Fast_Alone = 810;
constexpr int Advice_Single_Multi = 811;
constexpr int Advice_Past_Length = 812;
constexpr int Advice_Transmit_Fast = 813;
constexpr int Advice_Duplicate = 814;
} // namespace pgn_text
