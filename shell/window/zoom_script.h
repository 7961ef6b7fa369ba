#pragma once
// The page script that turns zoom keys and control-scrolling into zoom commands.
#include <optional>
#include <string>
#include <string_view>

#include "shell/window/window_definition.h"

namespace vantoro {

inline constexpr double kZoomStep = 0.2;
inline constexpr double kZoomMin = 0.2;
inline constexpr double kZoomMax = 10.0;

// `key_modifier` is the KeyboardEvent flag of the platform's command key ("metaKey" on
// macOS, "ctrlKey" elsewhere).
std::string render_zoom_script(std::string_view key_modifier);

// The script for this window, or none when its zoom keys are off.
std::optional<std::string> zoom_script(const WindowDefinition& window);

}  // namespace vantoro
