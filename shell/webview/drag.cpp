/*
 * Turns a platform's drag callbacks into the ordered events the window gets. Free functions
 * convert coordinates and build the payloads; DragSession holds the last position and two flags.
 * entered() sets enter_pending_, send_enter trades it for entered_, and the later calls test these
 * to choose what to return, possibly nothing.
 */
#include "shell/webview/drag.h"

#include <cmath>
#include <limits>

namespace vantoro {
namespace {

std::int32_t clamp_i32(double v) {
    // NaN fails both range tests below and would reach the cast, which is undefined for values an
    // int32 cannot hold.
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
    // Flipped before truncation: 149.5 up in a view 600 high is 450.5 from the top, so 450.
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

// Uses position_, so callers store a new position first. A late enter thus carries the latest one:
// entered at (10, 10), moved to (40, 20), it reports (40, 20).
void DragSession::send_enter(std::vector<ShellEvent>& out, const Paths& paths) {
    enter_pending_ = false;
    entered_ = true;
    out.push_back(drag_event(DragPhase::Enter, paths, position_));
}

std::vector<ShellEvent> DragSession::entered(DragPosition position, std::optional<Paths> paths) {
    std::vector<ShellEvent> out;
    position_ = position;
    entered_ = false;
    enter_pending_ = true;
    if (paths) send_enter(out, *paths);
    return out;
}

std::vector<ShellEvent> DragSession::files_arrived(Paths paths) {
    std::vector<ShellEvent> out;
    // A second list, or one after the drop, finds nothing pending and is ignored.
    if (enter_pending_) send_enter(out, paths);
    return out;
}

std::vector<ShellEvent> DragSession::moved(DragPosition position) {
    std::vector<ShellEvent> out;
    position_ = position;
    if (entered_) out.push_back(drag_event(DragPhase::Over, {}, position_));
    return out;
}

std::vector<ShellEvent> DragSession::dropped(DragPosition position, Paths paths) {
    std::vector<ShellEvent> out;
    position_ = position;
    if (enter_pending_) send_enter(out, paths);
    out.push_back(drag_event(DragPhase::Drop, paths, position_));
    // Keeps a leave that follows the drop from sending anything.
    entered_ = false;
    return out;
}

std::vector<ShellEvent> DragSession::left() {
    std::vector<ShellEvent> out;
    // Sets entered_, so the leave below follows: files that never came still give a matched pair,
    // with empty paths.
    if (enter_pending_) send_enter(out, {});
    if (entered_) out.push_back(drag_event(DragPhase::Leave, {}, position_));
    entered_ = false;
    return out;
}

}  // namespace vantoro
