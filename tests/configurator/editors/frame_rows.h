#pragma once
#include "configurator/editors/frame_list.h"

#include <initializer_list>
#include <string>
#include <vector>

// A frame list filled from the top with the given rows; short rows leave
// their remaining cells empty.
inline FrameList make_frames(const FrameListSchema& format, std::initializer_list<std::vector<std::string>> rows)
{
    FrameList list(format);
    int r = 1;
    for (const auto& row : rows) {
        for (int c = 1; c <= static_cast<int>(row.size()); ++c) list.set_cell(r, c, row[static_cast<std::size_t>(c - 1)]);
        ++r;
    }
    return list;
}
