#pragma once
// The theme-changed event a window's pages receive, and when a change of the effective
// appearance is worth one.
#include <optional>

#include "shell/webview/shell_event.h"

namespace vantoro {

inline constexpr const char* kThemeChangedEvent = "vantoro://theme-changed";

ShellEvent theme_changed_event(bool dark);

// Remembers the last effective appearance of a window and reports a switch between light
// and dark once; the first report only sets the starting point.
class AppearanceTracker {
public:
    std::optional<ShellEvent> update(bool dark);

private:
    std::optional<bool> dark_;
};

}  // namespace vantoro
