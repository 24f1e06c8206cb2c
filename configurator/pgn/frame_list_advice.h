#pragma once
#include <vector>

#include "configurator/editors/frame_list.h"
#include "configurator/pgn/pgn_advice.h"

// The advice rules over the editors' tables. Rows up to the end of the list;
// a row whose PGN or source address is not a valid number gets no advice
// (the check refuses it).

enum class ListKind { Receive, Transmit };

std::vector<Advice> frame_list_advice(const FrameList& list, ListKind kind, const PgnDatabase& db);

// The table column an advice is marked on.
int advice_column(const Advice& advice, ListKind kind);

// The table column that holds the PGN.
int pgn_column(ListKind kind);
