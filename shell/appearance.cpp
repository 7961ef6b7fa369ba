/*
 * Maps a theme to its AppKit name and turns repeated appearance reports into change events.
 */
#include "shell/appearance.h"

namespace vantoro {

const char* appkit_appearance_name(Theme theme) {
    return theme == Theme::Dark ? kAppKitDarkAppearance : kAppKitLightAppearance;
}

std::optional<ShellEvent> AppearanceTracker::update(bool dark) {
    const std::optional<bool> before = dark_;
    dark_ = dark;
    // Reports of true, true, false give one event, on the third.
    if (!before || *before == dark) return std::nullopt;
    return theme_changed_event(dark);
}

}  // namespace vantoro
