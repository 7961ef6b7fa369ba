#pragma once
// The 512 x 512 default window icon embedded in the executable: RGBA, straight alpha, rows top down.
#include <cstdint>
#include <span>

namespace vantoro {
inline constexpr std::uint32_t kDefaultIconSize = 512;
// The pixels, decoded from the embedded Brotli stream on the first call and kept for the
// life of the process; every call returns the same bytes. Empty only if decoding failed.
std::span<const std::uint8_t> default_window_icon_rgba();
}  // namespace vantoro
