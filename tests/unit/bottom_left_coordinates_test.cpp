#include "shell/bottom_left_coordinates.h"

#include <gtest/gtest.h>

#include "shell/held_buttons.h"
#include "shell/mouse_buttons.h"

namespace vantoro {
namespace {

// A 1440 x 900 point display at scale 2 with a 24-point menu bar and no Dock at the bottom.
const Rect kFrame{0, 0, 1440, 900};
const Rect kVisible{0, 0, 1440, 876};

TEST(BottomLeftCoordinates, screen_becomes_a_top_left_work_area_in_pixels) {
    const MonitorInfo m = monitor_from_screen(kFrame, kVisible, 2.0);
    EXPECT_EQ(m.work_x, 0);
    EXPECT_EQ(m.work_y, 48);
    EXPECT_EQ(m.work_width, 2880);
    EXPECT_EQ(m.work_height, 1752);
    EXPECT_EQ(m.scale, 2.0);
    EXPECT_EQ(m.height_points, 900);
}

TEST(BottomLeftCoordinates, dock_on_the_left_and_bottom_moves_the_work_area) {
    const MonitorInfo m = monitor_from_screen(kFrame, Rect{70, 80, 1370, 796}, 1.0);
    EXPECT_EQ(m.work_x, 70);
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
    EXPECT_EQ(*plan.position, (Point{80, 62}));
    ASSERT_TRUE(plan.content_rect_bottom_left);
    EXPECT_EQ(*plan.content_rect_bottom_left, (Rect{80, 900 - 62 - 800, 1280, 800}));
}

TEST(BottomLeftCoordinates, view_points_flip_to_the_top) {
    EXPECT_EQ(top_left_point({10, 0}, 600), (Point{10, 600}));
    EXPECT_EQ(top_left_point({10, 600}, 600), (Point{10, 0}));
    EXPECT_EQ(top_left_point({-5, 700}, 600), (Point{-5, -100}));
}

TEST(HeldButtons, platform_mask_becomes_dom_buttons_with_the_changing_button_settled) {
    struct Case {
        std::uint64_t mask;
        int button;
        bool pressed;
        unsigned buttons;
    };
    const Case cases[] = {
        {0b01000, kBackButton, true, kBackButtonBit},
        {0b00000, kBackButton, true, kBackButtonBit},  // the mask may lag behind the event
        {0b01000, kBackButton, false, 0},
        {0b11001, kForwardButton, false, kPrimaryButtonBit | kBackButtonBit},
        {0b00110, kForwardButton, true, kSecondaryButtonBit | kAuxiliaryButtonBit | kForwardButtonBit},
        {0b100000, kBackButton, false, 0},  // buttons beyond the fifth have no DOM bit
    };
    for (const Case& c : cases) EXPECT_EQ(held_buttons(c.mask, c.button, c.pressed), c.buttons) << c.mask;
}

}  // namespace
}  // namespace vantoro
