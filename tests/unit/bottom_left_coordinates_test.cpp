/*
 * Checks, with exact numbers, the conversion between coordinates measured from the bottom left and
 * from the top left, for screens, the planned main window and points in a view.
 */
#include "shell/macos/bottom_left_coordinates.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

// A 1440 x 900 point display at scale 2 with a 24-point menu bar and no Dock at the bottom.
const Rect kFrame{0, 0, 1440, 900};
const Rect kVisible{0, 0, 1440, 876};

TEST(BottomLeftCoordinates, screen_becomes_a_top_left_work_area_in_pixels) {
    const MonitorInfo m = monitor_from_screen(kFrame, kVisible, 2.0);
    EXPECT_EQ(m.work_x, 0);
    // The gap above the visible area, 900 - 876 = 24 points, times the scale of 2.
    EXPECT_EQ(m.work_y, 48);
    EXPECT_EQ(m.work_width, 2880);
    EXPECT_EQ(m.work_height, 1752);
    EXPECT_EQ(m.scale, 2.0);
    EXPECT_EQ(m.height_points, 900);
}

TEST(BottomLeftCoordinates, dock_on_the_left_and_bottom_moves_the_work_area) {
    const MonitorInfo m = monitor_from_screen(kFrame, Rect{70, 80, 1370, 796}, 1.0);
    EXPECT_EQ(m.work_x, 70);
    // 900 - (80 + 796) = 24: measured from the top, the Dock's 80 points no longer count.
    EXPECT_EQ(m.work_y, 24);
    EXPECT_EQ(m.work_width, 1370);
    EXPECT_EQ(m.work_height, 796);
}

TEST(BottomLeftCoordinates, main_window_lands_centred_in_bottom_left_coordinates) {
    WindowDefinition def;
    def.width = 1280;
    def.height = 800;
    def.center = true;
    const WindowPlan plan = plan_window(def, monitor_from_screen(kFrame, kVisible, 2.0), "vantoro://localhost/");
    ASSERT_TRUE(plan.position);
    // In points: x = (1440 - 1280) / 2, y = 24 + (876 - 800) / 2.
    EXPECT_EQ(*plan.position, (Point{80, 62}));
    ASSERT_TRUE(plan.content_rect_bottom_left);
    EXPECT_EQ(*plan.content_rect_bottom_left, (Rect{80, 900 - 62 - 800, 1280, 800}));
}

TEST(BottomLeftCoordinates, view_points_flip_to_the_top) {
    EXPECT_EQ(top_left_point({10, 0}, 600), (Point{10, 600}));
    EXPECT_EQ(top_left_point({10, 600}, 600), (Point{10, 0}));
    // Points outside the view are not clamped: 600 - 700 = -100.
    EXPECT_EQ(top_left_point({-5, 700}, 600), (Point{-5, -100}));
}

}  // namespace
}  // namespace vantoro
