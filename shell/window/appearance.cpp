/*
 * Picks the view's colour before the first commit and, once for a dark theme, the reset that
 * follows it.
 */
#include "shell/window/appearance.h"

namespace vantoro {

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
