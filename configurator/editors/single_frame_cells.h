#pragma once
#include "configurator/editors/frame_list.h"

// Start Byte and Num Bytes of a receive row are read only for a multi-packet
// frame (Fast Packet or Transport Protocol ticked); a single frame always
// places its 8 bytes, whatever those cells hold.
bool start_and_count_apply(const FrameList& receive, int row);

// A Start Byte or Num Bytes cell of a single-frame row that holds something:
// the file keeps it, the image ignores it.
bool ignored_single_frame_value(const FrameList& receive, int row, int col);
