#pragma once
// File drags over the window, as the shell events the window emits for them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/webview/shell_event.h"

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

// One web view's file drag, from the platform's callbacks to the events the window gets.
// A platform whose file list arrives after the drag entered reports the enter without
// paths and the paths when they come; the enter goes out once, with them, before anything
// else of that drag. Over and leave are only sent for a drag whose enter went out; after
// a drop nothing more of that drag is sent.
class DragSession {
public:
    using Paths = std::vector<std::string>;

    std::vector<ShellEvent> entered(DragPosition position, std::optional<Paths> paths);
    std::vector<ShellEvent> files_arrived(Paths paths);
    std::vector<ShellEvent> moved(DragPosition position);
    std::vector<ShellEvent> dropped(DragPosition position, Paths paths);
    std::vector<ShellEvent> left();

private:
    void send_enter(std::vector<ShellEvent>& out, const Paths& paths);

    bool entered_ = false;
    bool enter_pending_ = false;
    DragPosition position_;
};

}  // namespace vantoro
