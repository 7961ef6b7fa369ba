#include "shell/window/appearance.h"

namespace vantoro {

ShellEvent theme_changed_event(bool dark) { return {kThemeChangedEvent, dark ? "dark" : "light"}; }

std::optional<ShellEvent> AppearanceTracker::update(bool dark) {
    const std::optional<bool> before = dark_;
    dark_ = dark;
    if (!before || *before == dark) return std::nullopt;
    return theme_changed_event(dark);
}

std::optional<Rgba> ViewBackground::initial() const {
    if (theme_ == Theme::Dark) return kDarkViewBackground;
    return std::nullopt;
}

std::optional<Rgba> ViewBackground::document_committed() {
    if (committed_) return std::nullopt;
    committed_ = true;
    if (!initial()) return std::nullopt;
    return kEngineDefaultBackground;
}

}  // namespace vantoro
