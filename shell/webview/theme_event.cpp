/*
 * Turns appearance reports into theme events, dropping repeats.
 */
#include "shell/webview/theme_event.h"

namespace vantoro {

ShellEvent theme_changed_event(bool dark) { return {kThemeChangedEvent, dark ? "dark" : "light"}; }

std::optional<ShellEvent> AppearanceTracker::update(bool dark) {
    // Saved before the overwrite: dark, dark, light yields nothing, nothing, "light".
    const std::optional<bool> before = dark_;
    dark_ = dark;
    if (!before || *before == dark) return std::nullopt;
    return theme_changed_event(dark);
}

}  // namespace vantoro
