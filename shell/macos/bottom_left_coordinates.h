#pragma once
// AppKit measures screens and views from the bottom-left corner; the core works from the
// top-left. These turn the platform's numbers into the core's.
#include "shell/window/window_geometry.h"

namespace vantoro {

// The menu-bar screen as the core's monitor: `frame` and `visible_frame` are the screen's
// whole area and its area without menu bar and Dock, in points, bottom-left based, as
// AppKit reports them; the work area comes out in pixels from the top-left corner.
MonitorInfo monitor_from_screen(const Rect& frame, const Rect& visible_frame, double scale);

// A point measured from the bottom of an area `height` high, measured from its top instead.
Point top_left_point(Point from_bottom_left, double height);

}  // namespace vantoro
