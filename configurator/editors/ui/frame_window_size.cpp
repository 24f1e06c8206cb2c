#include "configurator/editors/ui/frame_window_size.h"

#include <algorithm>

namespace {

// What the window manager's frame takes around the client area, at most.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 64;

} // namespace

QSize frame_window_size(QSize designed, QSize needed, QSize available)
{
    const int width = std::min(std::max(designed.width(), needed.width()), available.width() - kFrameWidth);
    const int height = std::min(std::max(designed.height(), needed.height()), available.height() - kFrameHeight);
    return {std::max(width, 1), std::max(height, 1)};
}
