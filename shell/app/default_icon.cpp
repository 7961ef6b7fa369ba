#include "shell/app/default_icon.h"

namespace vantoro {
namespace {
// Rendered from icons/vantoro.svg by scripts/make-icons; the same picture as the bundle icons.
alignas(16) const std::uint8_t kPixels[] = {
#include "default_icon_pixels.inc"
};
static_assert(sizeof kPixels == std::size_t{kDefaultIconSize} * kDefaultIconSize * 4);
}  // namespace

std::span<const std::uint8_t> default_window_icon_rgba() { return kPixels; }
}  // namespace vantoro
