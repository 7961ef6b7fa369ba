#include "shell/window/window_geometry.h"

#include <algorithm>

#include "shell/window/zoom_script.h"

namespace vantoro {

std::uint32_t style_mask(const WindowDefinition& def) {
    std::uint32_t mask = def.decorations
                             ? (kStyleTitled | kStyleClosable | kStyleMiniaturizable | kStyleResizable)
                             : (kStyleMiniaturizable | kStyleResizable);
    // Clearing a bit that is not set does nothing, so an undecorated window needs no case of its
    // own.
    if (!def.resizable) mask &= ~kStyleResizable;
    if (!def.minimizable) mask &= ~kStyleMiniaturizable;
    if (!def.closable) mask &= ~kStyleClosable;
    return mask;
}

Point clamped_size(const WindowDefinition& def) {
    double w = def.width, h = def.height;
    // The maximum is applied last and wins a conflict: width 800, minimum 900 and maximum 700 give
    // 700.
    if (def.min_width) w = std::max(w, *def.min_width);
    if (def.min_height) h = std::max(h, *def.min_height);
    if (def.max_width) w = std::min(w, *def.max_width);
    if (def.max_height) h = std::min(h, *def.max_height);
    return {w, h};
}

Point centred_position(const WindowDefinition& def, const MonitorInfo& m) {
    const Point size = clamped_size(def);
    // Works in pixels like the work area: 800 points at scale 2 are 1600, and in an area 2880 wide
    // starting at 0 the left edge is 640 pixels, returned as 320 points.
    const auto content_w = static_cast<std::int32_t>(size.x * m.scale);
    const auto content_h = static_cast<std::int32_t>(size.y * m.scale);
    // 32-bit halving truncates toward zero, also when the window is larger than the area.
    const std::int32_t px = (m.work_width - content_w) / 2 + m.work_x;
    const std::int32_t py = (m.work_height - content_h) / 2 + m.work_y;
    return {px / m.scale, py / m.scale};
}

Rect bottom_left_content_rect(Point top_left, Point size, const MonitorInfo& m) {
    // The result's y is the lower edge, so the height comes off too: 900 - 100 - 600 = 200.
    return {top_left.x, m.height_points - top_left.y - size.y, size.x, size.y};
}

Point window_size_with_chrome(Point content, Point chrome) { return {content.x + chrome.x, content.y + chrome.y}; }

std::string initial_url(const WindowDefinition& def, const std::string& app_scheme_root) {
    if (def.url.kind == WindowUrl::Kind::App) {
        std::string path = def.url.value;
        // Drops one leading slash; the root is joined as it stands and must bring its own
        // separator.
        if (!path.empty() && path.front() == '/') path.erase(0, 1);
        return app_scheme_root + path;
    }
    return def.url.value;
}

WindowPlan plan_window(const WindowDefinition& def, const std::optional<MonitorInfo>& monitor,
                       const std::string& app_scheme_root) {
    WindowPlan plan;
    plan.label = def.label;
    plan.webview_label = def.label;
    plan.title = def.title;
    const Point size = clamped_size(def);
    plan.width = size.x;
    plan.height = size.y;
    plan.min_width = def.min_width;
    plan.min_height = def.min_height;
    plan.max_width = def.max_width;
    plan.max_height = def.max_height;
    if (def.x && def.y) {
        plan.position = Point{*def.x, *def.y};
    } else if (def.center && monitor) {
        plan.position = centred_position(def, *monitor);
    }
    if (plan.position && monitor) plan.content_rect_bottom_left = bottom_left_content_rect(*plan.position, size, *monitor);
    plan.style_mask = style_mask(def);
    plan.resizable = def.resizable;
    plan.decorations = def.decorations;
    plan.closable = def.closable;
    plan.minimizable = def.minimizable;
    plan.maximizable = def.maximizable;
    plan.visible = def.visible;
    plan.focus = def.focus;
    plan.theme = def.theme;
    plan.url = initial_url(def, app_scheme_root);
    plan.drag_drop_enabled = def.drag_drop_enabled;
    plan.accept_first_mouse = def.accept_first_mouse;
    plan.webview = webview_settings(def);
    plan.zoom_script = zoom_script(def);
    return plan;
}

}  // namespace vantoro
