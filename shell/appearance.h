#pragma once
// The application-wide appearance a window's theme asks for, and when a change of the
// effective appearance is worth a theme-changed event.
#include <optional>

#include "shell/drag.h"
#include "shell/window_definition.h"

namespace vantoro {

inline constexpr const char* kAppKitDarkAppearance = "NSAppearanceNameDarkAqua";
inline constexpr const char* kAppKitLightAppearance = "NSAppearanceNameAqua";

// The AppKit appearance name for a theme.
const char* appkit_appearance_name(Theme theme);

// Remembers the last effective appearance of a window and reports a switch between light
// and dark once; the first report only sets the starting point.
class AppearanceTracker {
public:
    std::optional<ShellEvent> update(bool dark);

private:
    std::optional<bool> dark_;
};

}  // namespace vantoro
