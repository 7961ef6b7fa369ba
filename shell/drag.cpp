/*
 * Turns pointer coordinates into whole-number positions and packs them, with any paths, into the
 * event for each drag phase. Both position functions end in the same clamping, so platforms differ
 * only in where y starts.
 */
#include "shell/drag.h"

#include <cmath>
#include <limits>

namespace vantoro {
namespace {

std::int32_t clamp_i32(double v) {
    // NaN must go first, as it fails both comparisons below; the cast is undefined for it and for
    // values out of range.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (v <= lo) return std::numeric_limits<std::int32_t>::min();
    if (v >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

nlohmann::json position_json(DragPosition p) { return {{"x", p.x}, {"y", p.y}}; }

}  // namespace

DragPosition drag_position(double x_from_left, double y_from_top) {
    return {clamp_i32(x_from_left), clamp_i32(y_from_top)};
}

DragPosition drag_position_from_bottom_left(double x_from_left, double y_from_bottom, double view_height) {
    // In a view 600 high, 150 from the bottom becomes 450 from the top.
    return drag_position(x_from_left, view_height - y_from_bottom);
}

ShellEvent drag_event(DragPhase phase, const std::vector<std::string>& paths, DragPosition position) {
    switch (phase) {
        case DragPhase::Enter:
            return {kDragEnterEvent, {{"paths", paths}, {"position", position_json(position)}}};
        case DragPhase::Over:
            return {kDragOverEvent, {{"position", position_json(position)}}};
        case DragPhase::Drop:
            return {kDragDropEvent, {{"paths", paths}, {"position", position_json(position)}}};
        case DragPhase::Leave:
            break;
    }
    return {kDragLeaveEvent, nullptr};
}

}  // namespace vantoro
