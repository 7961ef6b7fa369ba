#pragma once
// Window placement as pure functions: the back end receives final numbers.
#include <cstdint>
#include <optional>
#include <string>

#include "shell/window/webview_settings.h"
#include "shell/window/window_definition.h"

namespace vantoro {

struct MonitorInfo {
    // Work area in physical pixels, top-left origin in global top-left-based coordinates.
    std::int32_t work_x = 0, work_y = 0, work_width = 0, work_height = 0;
    double scale = 1.0;
    double height_points = 0;  // the whole display's height, for bottom-left coordinates
};

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Everything a back end needs to create one window and its web view, already decided: a
// back end reads no window definition.
struct WindowPlan {
    std::string label;
    std::string webview_label;  // the web view's own label, the window's in this shell
    std::string title;
    double width = 0, height = 0;  // content size, points
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<Point> position;  // logical top-left of the content area
    std::optional<Rect> content_rect_bottom_left;  // the same, in bottom-left display coordinates
    std::uint32_t style_mask = 0;
    bool resizable = true, decorations = true, closable = true, minimizable = true, maximizable = true;
    bool visible = true, focus = true;
    std::optional<Theme> theme;  // the whole application's appearance, when set
    std::string url;             // the first request of the web view
    bool drag_drop_enabled = true;
    bool accept_first_mouse = false;  // a click on an inactive window also reaches the page
    WebViewSettings webview;          // the web view's engine settings
    std::optional<std::string> zoom_script;  // document start, main frame; none with zoom keys off
};

// Style-mask bits of the platform's titled window.
enum StyleMask : std::uint32_t {
    kStyleTitled = 1,
    kStyleClosable = 2,
    kStyleMiniaturizable = 4,
    kStyleResizable = 8,
};

std::uint32_t style_mask(const WindowDefinition& def);

// Content size in points after clamping to the minimum and maximum.
Point clamped_size(const WindowDefinition& def);

// Logical top-left of the content area centred in the monitor's work area.
Point centred_position(const WindowDefinition& def, const MonitorInfo& monitor);

// The content rectangle in the platform's bottom-left-based coordinates.
Rect bottom_left_content_rect(Point top_left, Point size, const MonitorInfo& monitor);

// The size to ask of a toolkit whose window size includes chrome it stacks around the
// content (a menu bar, a client-side title bar): the chrome is added to the window, so the
// content keeps its planned size.
Point window_size_with_chrome(Point content, Point chrome);

// What the URL of a window definition asks the web view to load first.
std::string initial_url(const WindowDefinition& def, const std::string& app_scheme_root);

WindowPlan plan_window(const WindowDefinition& def, const std::optional<MonitorInfo>& monitor,
                       const std::string& app_scheme_root);

}  // namespace vantoro
