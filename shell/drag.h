#pragma once
// File drags over the window, as the shell events the window emits for them.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell_event.h"

namespace vantoro {

inline constexpr const char* kDragEnterEvent = "vantoro://drag-enter";
inline constexpr const char* kDragOverEvent = "vantoro://drag-over";
inline constexpr const char* kDragDropEvent = "vantoro://drag-drop";
inline constexpr const char* kDragLeaveEvent = "vantoro://drag-leave";

// Pointer position in points, origin at the web view's top-left corner.
struct DragPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const DragPosition&) const = default;
};

// Each coordinate truncated toward zero and saturated to 32 bits; NaN becomes 0.
DragPosition drag_position(double x_from_left, double y_from_top);

// For platforms whose view coordinates grow upwards from the bottom-left corner.
DragPosition drag_position_from_bottom_left(double x_from_left, double y_from_bottom, double view_height);

enum class DragPhase { Enter, Over, Drop, Leave };

// Enter and drop carry paths (in pasteboard order) and position, over the position only,
// leave nothing (null).
ShellEvent drag_event(DragPhase phase, const std::vector<std::string>& paths, DragPosition position);

}  // namespace vantoro
