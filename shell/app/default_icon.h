#pragma once
// The 512 x 512 default window icon embedded in the executable: RGBA, straight alpha, rows top down.
#include <cstdint>
#include <span>

namespace vantoro {
inline constexpr std::uint32_t kDefaultIconSize = 512;
std::span<const std::uint8_t> default_window_icon_rgba();
}  // namespace vantoro
