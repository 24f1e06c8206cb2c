#pragma once
#include "configurator/lang/txt_entries.h"

// The string table's entries by name: Txt::ProjectNotValid is entry 19.
enum class Txt : int {
    None = -1, // no entry: its text is empty, and apply_captions leaves that text alone
#define ORCH_TXT_NAME(index, name, text) name = index,
    ORCH_TXT_ENTRIES(ORCH_TXT_NAME)
#undef ORCH_TXT_NAME
};

constexpr int index_of(Txt entry)
{
    return static_cast<int>(entry);
}

// The entry `offset` places after `first`, for runs the table keeps in order
// (the bit rates of the CAN update window, the steps of the main window).
constexpr Txt txt_after(Txt first, int offset)
{
    return static_cast<Txt>(index_of(first) + offset);
}
