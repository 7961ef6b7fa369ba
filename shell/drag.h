#pragma once
// File drags over the window, as the shell events the window emits for them, and the other
// shell event (appearance changes).
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantoro {

inline constexpr const char* kDragEnterEvent = "vantoro://drag-enter";
inline constexpr const char* kDragOverEvent = "vantoro://drag-over";
inline constexpr const char* kDragDropEvent = "vantoro://drag-drop";
inline constexpr const char* kDragLeaveEvent = "vantoro://drag-leave";
inline constexpr const char* kThemeChangedEvent = "vantoro://theme-changed";

// An event the shell emits to a window label, with its JSON payload.
struct ShellEvent {
    std::string name;
    nlohmann::json payload;
    bool operator==(const ShellEvent&) const = default;
};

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

ShellEvent theme_changed_event(bool dark);

// The way back ends hand shell events to the bridge's event channel.
class ShellEventSink {
public:
    virtual ~ShellEventSink() = default;
    virtual void emit_to(const std::string& label, const ShellEvent& event) = 0;
};

}  // namespace vantoro
