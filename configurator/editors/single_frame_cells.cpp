/*
 * Tells whether a receive row's start and count cells apply, and flags such a cell when it holds
 * non-blank text that does not.
 */
#include "configurator/editors/single_frame_cells.h"

#include "common/text.h"

bool start_and_count_apply(const FrameList& receive, int row)
{
    return receive.is_checked(row, ReceiveCol::TransportProtocol) || receive.is_checked(row, ReceiveCol::FastPacket);
}

bool ignored_single_frame_value(const FrameList& receive, int row, int col)
{
    if (col != ReceiveCol::StartByte && col != ReceiveCol::NumBytes) return false;
    return !start_and_count_apply(receive, row) && !trim(receive.cell(row, col)).empty();
}
