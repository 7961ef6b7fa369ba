#include "shell/macos/bottom_left_coordinates.h"

#include <cmath>

namespace vantoro {

MonitorInfo monitor_from_screen(const Rect& frame, const Rect& visible, double scale) {
    // The visible top edge, measured down from the top of the screen.
    const double top = (frame.y + frame.height) - (visible.y + visible.height);
    const auto px = [scale](double points) { return static_cast<std::int32_t>(std::lround(points * scale)); };
    MonitorInfo m;
    m.work_x = px(visible.x);
    m.work_y = px(top);
    m.work_width = px(visible.width);
    m.work_height = px(visible.height);
    m.scale = scale;
    m.height_points = frame.height;
    return m;
}

Point top_left_point(Point p, double height) { return {p.x, height - p.y}; }

}  // namespace vantoro
