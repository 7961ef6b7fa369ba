/*
 * Checks the embedded default window icon: its bytes against the rendered file in the source tree,
 * its alpha at chosen points, and that repeated calls return the same storage.
 */
#include "shell/app/default_icon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace vantoro {
namespace {

std::uint8_t alpha_at(std::span<const std::uint8_t> rgba, std::uint32_t x, std::uint32_t y) {
    // Pixels are row-major, four bytes each with alpha last: x = 1, y = 0 gives index 4 + 3 = 7.
    return rgba[(std::size_t{y} * kDefaultIconSize + x) * 4 + 3];
}

TEST(DefaultIcon, embeds_the_rendered_artwork_byte_for_byte) {
    std::ifstream in(VANTORO_SOURCE_DIR "/icons/icon-512.rgba", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pixels = default_window_icon_rgba();
    ASSERT_EQ(pixels.size(), std::size_t{kDefaultIconSize} * kDefaultIconSize * 4);
    // Comparing with both end iterators makes a shorter or longer file fail as well.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin(), file.end()));
}

TEST(DefaultIcon, corners_are_transparent_and_the_tile_is_opaque) {
    auto pixels = default_window_icon_rgba();
    const std::uint32_t last = kDefaultIconSize - 1;
    // The last two points lie 40 pixels in along the diagonal, so a square, unrounded tile fails.
    for (auto [x, y] : {std::pair{0u, 0u}, {last, 0u}, {0u, last}, {last, last}, {40u, 40u}, {last - 40, last - 40}})
        EXPECT_EQ(alpha_at(pixels, x, y), 0) << x << "," << y;
    EXPECT_EQ(alpha_at(pixels, kDefaultIconSize / 2, 60), 255);
    EXPECT_EQ(alpha_at(pixels, kDefaultIconSize / 2, kDefaultIconSize / 2), 255);
}

TEST(DefaultIcon, every_call_refers_to_the_same_static_pixels) {
    EXPECT_EQ(default_window_icon_rgba().data(), default_window_icon_rgba().data());
}

}  // namespace
}  // namespace vantoro
