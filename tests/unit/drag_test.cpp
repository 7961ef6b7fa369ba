/*
 * Checks the events emitted while files are dragged over a window, and the conversion of native
 * coordinates to the integer positions they carry. The payload depends on the phase: enter and
 * drop carry paths and position, over carries only the position, and leave carries null.
 */
#include "shell/webview/drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantoro {
namespace {

using nlohmann::json;

TEST(Drag, payloads_per_phase) {
    const std::vector<std::string> paths = {"/home/u/b.txt", "/home/u/a dir", "/tmp/\xc3\xa9.png"};
    const DragPosition at{12, 34};

    const ShellEvent enter = drag_event(DragPhase::Enter, paths, at);
    EXPECT_EQ(enter.name, "vantoro://drag-enter");
    // Comparing the text fixes more than the values: paths keep the order they came in, unsorted,
    // and UTF-8 is written unescaped.
    EXPECT_EQ(enter.payload.dump(),
              R"({"paths":["/home/u/b.txt","/home/u/a dir","/tmp/)" "\xc3\xa9" R"(.png"],"position":{"x":12,"y":34}})");

    const ShellEvent over = drag_event(DragPhase::Over, paths, at);
    EXPECT_EQ(over.name, "vantoro://drag-over");
    EXPECT_EQ(over.payload, json::parse(R"({"position":{"x":12,"y":34}})"));

    const ShellEvent drop = drag_event(DragPhase::Drop, paths, at);
    EXPECT_EQ(drop.name, "vantoro://drag-drop");
    EXPECT_EQ(drop.payload["paths"], json(paths));
    EXPECT_EQ(drop.payload["position"], json::parse(R"({"x":12,"y":34})"));

    const ShellEvent leave = drag_event(DragPhase::Leave, paths, at);
    EXPECT_EQ(leave.name, "vantoro://drag-leave");
    EXPECT_TRUE(leave.payload.is_null());
    EXPECT_EQ(leave.payload.dump(), "null");

    // With no paths the key still holds an array, so a page can loop over it without a null check.
    EXPECT_EQ(drag_event(DragPhase::Enter, {}, at).payload["paths"], json::array());
}

TEST(Drag, positions_truncate_and_saturate_to_32_bits) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    struct Case {
        double x, y;
        DragPosition expected;
    };
    // Fractions are cut toward zero, so -3.7 gives -3. Values beyond the range stop at its ends
    // and NaN becomes 0. This has to be settled before the cast, because converting a double that
    // does not fit an integer type is undefined behaviour.
    const Case cases[] = {
        {10.9, -3.7, {10, -3}},
        {0.0, 0.0, {0, 0}},
        {1e12, -1e12, {hi, lo}},
        {2147483647.5, -2147483648.5, {hi, lo}},
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), {hi, lo}},
        {std::nan(""), 5.0, {0, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(drag_position(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(Drag, bottom_left_positions_are_flipped_to_top_left) {
    // The new y is the height minus the old one: 800 - 790 = 10. Truncation and saturation still
    // apply after the flip.
    EXPECT_EQ(drag_position_from_bottom_left(10, 790, 800), (DragPosition{10, 10}));
    EXPECT_EQ(drag_position_from_bottom_left(0, 0, 800), (DragPosition{0, 800}));
    EXPECT_EQ(drag_position_from_bottom_left(5.5, 1e300, 800), (DragPosition{5, std::numeric_limits<std::int32_t>::min()}));
}

}  // namespace
}  // namespace vantoro
