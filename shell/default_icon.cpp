/*
 * Paints a single-colour square once, on the first call, and hands out a view of that static
 * buffer, so callers never free it.
 */
#include "shell/default_icon.h"

#include <array>

// Placeholder artwork until the icon generator lands: a rounded square, corners transparent.
namespace vantoro {
namespace {
struct Pixels {
    std::array<std::uint8_t, kDefaultIconSize * kDefaultIconSize * 4> data{};
    Pixels() {
        const int n = kDefaultIconSize, r = 96;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                int dx = x < r ? r - x : (x >= n - r ? x - (n - r - 1) : 0);
                int dy = y < r ? r - y : (y >= n - r ? y - (n - r - 1) : 0);
                // Corner pixel (0, 0) gives 9216 + 9216, above 9216, and stays zero; mid-edge
                // gives 0 + 9216 and is painted.
                if (dx * dx + dy * dy > r * r) continue;
                std::uint8_t* p = &data[(y * n + x) * 4];
                p[0] = 0x25; p[1] = 0x63; p[2] = 0xeb; p[3] = 0xff;
            }
    }
};
}  // namespace
std::span<const std::uint8_t> default_window_icon_rgba() {
    static const Pixels pixels;
    return pixels.data;
}
}  // namespace vantoro
