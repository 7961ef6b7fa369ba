#pragma once
// The background a window's theme asks of its web view, from creation to the first document.
#include <optional>

#include "shell/window/window_definition.h"

namespace vantoro {

// The dark theme's background of an empty view (the system's dark text background).
inline constexpr Rgba kDarkViewBackground{0x1e, 0x1e, 0x1e, 0xff};
// What the engine paints under a page that sets no background of its own.
inline constexpr Rgba kEngineDefaultBackground{0xff, 0xff, 0xff, 0xff};

// The web view's own background over its life. Until a document commits the view is
// empty and shows the theme's background, so a dark shell does not flash white while the
// start URL loads or stays dark when it cannot be reached; from the first commit the page
// paints its own canvas over the engine's default, as it would anywhere else.
class ViewBackground {
public:
    explicit ViewBackground(std::optional<Theme> theme) : theme_(theme) {}
    // Set when the web view is created; none leaves the engine's default.
    std::optional<Rgba> initial() const;
    // What to set when a document commits; something only the first time, and only when
    // the initial colour was changed.
    std::optional<Rgba> document_committed();

private:
    std::optional<Theme> theme_;
    bool committed_ = false;
};

}  // namespace vantoro
