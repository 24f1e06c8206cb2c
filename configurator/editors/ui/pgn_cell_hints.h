#pragma once
#include "configurator/pgn/frame_list_advice.h"

#include <vector>

class QTableWidget;
struct AppState;

// What canboat's database tells about a frame table's cells: the PGN cells'
// hints ("127250 Vessel Heading — single frame, 8 bytes") and the advice,
// as a mark on its cell and lines in the cell's hint. In the receive list a
// Start Byte or Num Bytes value of a single-frame row is marked as ignored.
// Advice never blocks: the check alone decides OK. Runs again whenever a
// cell changes. Answers the rows that carry advice, in order.
std::vector<int> show_pgn_hints(QTableWidget* table, const FrameList& list, ListKind kind, const AppState& state);

// The data role that tells a cell carries advice (true), for the mark and for tests.
inline constexpr int kAdviceRole = 0x0100 + 77; // Qt::UserRole + 77
