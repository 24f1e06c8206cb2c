#pragma once
#include <QSize>

// The size a frame list window opens with: at least its designed size, as
// wide and as tall as its table needs (every column, every row), and never
// larger than the screen's free area less room for the window frame.
QSize frame_window_size(QSize designed, QSize needed, QSize available);
