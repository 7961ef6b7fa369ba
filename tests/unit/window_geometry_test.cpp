/*
 * Checks the arithmetic that turns a window definition and a monitor into the numbers a back end
 * uses to open a window. The first tests call the helpers for position, size, style mask and
 * chrome directly; the last two run plan_window and read the combined result. Monitor areas are
 * given in physical pixels, while definitions, positions and sizes are in points, so the scale
 * matters wherever the two meet.
 */
#include "shell/window/window_geometry.h"

#include <gtest/gtest.h>

#include "shell/window/zoom_script.h"

namespace vantoro {
namespace {

// Returned by value, so a test can alter its own copy. No maximum size is set here; a test that
// needs one adds it.
WindowDefinition main_window() {
    WindowDefinition def;
    def.center = true;
    def.width = 1280;
    def.height = 800;
    def.min_width = 900;
    def.min_height = 600;
    def.title = "Vantoro";
    return def;
}

TEST(WindowGeometry, centres_on_a_retina_display_below_the_menu_bar) {
    // 1440 x 900 points at scale 2 with a 24-point menu bar: work area 2880 x 1752 at (0, 48).
    const MonitorInfo m{0, 48, 2880, 1752, 2.0, 900};
    // In points the work area is 1440 x 876, starting at y = 24. That gives x = (1440 - 1280) / 2
    // = 80 and y = 24 + (876 - 800) / 2 = 62.
    EXPECT_EQ(centred_position(main_window(), m), (Point{80, 62}));
    const Rect r = bottom_left_content_rect(Point{80, 62}, Point{1280, 800}, m);
    // The y axis flips: the distance from the top becomes the distance of the lower edge from the
    // bottom of the 900-point screen, here 38.
    EXPECT_EQ(r, (Rect{80, 900 - 62 - 800, 1280, 800}));
}

TEST(WindowGeometry, halving_truncates_toward_zero_when_the_area_is_too_small) {
    // 1255 - 1280 = -25; -25 / 2 = -12 (not -13); the window is not shrunk.
    const MonitorInfo m{0, 0, 1255, 700, 1.0, 700};
    const Point p = centred_position(main_window(), m);
    EXPECT_EQ(p.x, -12);
    // -100 halves evenly to -50, so only x shows the direction of rounding.
    EXPECT_EQ(p.y, -50);
    EXPECT_EQ(clamped_size(main_window()), (Point{1280, 800}));
}

TEST(WindowGeometry, size_is_clamped_to_minimum_and_maximum) {
    WindowDefinition def = main_window();
    def.width = 100;
    def.height = 5000;
    def.max_height = 1000;
    // Each axis is clamped separately: 100 rises to the minimum of 900, and 5000 falls to the
    // maximum of 1000.
    EXPECT_EQ(clamped_size(def), (Point{900, 1000}));
}

TEST(WindowGeometry, style_mask_follows_decorations_and_flags) {
    // Decorations give 1, closable 2, minimizable 4 and resizable 8. Without decorations the
    // closable bit goes too, which is why the third row is 12 and not 14.
    struct Case {
        bool decorations, resizable, minimizable, closable, maximizable;
        std::uint32_t mask;
    } cases[] = {
        {true, true, true, true, true, 15},
        {true, true, true, true, false, 15},  // zoom is disabled instead
        {false, true, true, true, true, 12},
        {true, false, true, true, true, 7},
        {true, true, false, true, true, 11},
        {true, true, true, false, true, 13},
        {false, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        WindowDefinition def;
        def.decorations = c.decorations;
        def.resizable = c.resizable;
        def.minimizable = c.minimizable;
        def.closable = c.closable;
        def.maximizable = c.maximizable;
        EXPECT_EQ(style_mask(def), c.mask);
    }
}

TEST(WindowGeometry, chrome_is_added_to_the_window_not_taken_from_the_content) {
    // A menu bar alone (X11, decorated by the window manager), and with a client-side title bar.
    EXPECT_EQ(window_size_with_chrome({1280, 800}, {0, 26}), (Point{1280, 826}));
    EXPECT_EQ(window_size_with_chrome({1280, 800}, {0, 26 + 37}), (Point{1280, 863}));
    EXPECT_EQ(window_size_with_chrome({900, 600}, {0, 0}), (Point{900, 600}));
}

TEST(WindowGeometry, plan_carries_final_numbers) {
    const MonitorInfo m{0, 0, 1920, 1080, 1.0, 1080};
    WindowDefinition def = main_window();
    def.url = {WindowUrl::Kind::External, "https://example.test/a?b=c"};
    const WindowPlan plan = plan_window(def, m, "vantoro://localhost/");
    EXPECT_EQ(plan.position, (Point{320, 140}));
    EXPECT_EQ(plan.style_mask, 15u);
    EXPECT_EQ(plan.url, "https://example.test/a?b=c");
    // Centring needs a monitor; without one the position stays empty even though the definition
    // asks for it.
    EXPECT_FALSE(plan_window(def, std::nullopt, "").position.has_value());

    WindowDefinition app;
    // A default definition resolves to index.html under the base address, while the external
    // address above ignores the base.
    EXPECT_EQ(plan_window(app, m, "vantoro://localhost/").url, "vantoro://localhost/index.html");
}

// A back end reads only the plan, so every web-view setting and its default comes in it.
TEST(WindowGeometry, plan_carries_the_web_view_settings_and_their_defaults) {
    const WindowDefinition defaults;
    const WindowPlan plain = plan_window(defaults, std::nullopt, "vantoro://localhost/");
    EXPECT_EQ(plain.label, "main");
    EXPECT_EQ(plain.webview_label, "main");
    EXPECT_TRUE(plain.drag_drop_enabled);
    EXPECT_FALSE(plain.accept_first_mouse);
    EXPECT_TRUE(plain.webview.link_preview);
    EXPECT_FALSE(plain.zoom_script.has_value());
    EXPECT_FALSE(plain.theme.has_value());
    EXPECT_TRUE(plain.visible);
    EXPECT_TRUE(plain.focus);

    // Each value set here differs from the default checked above, so a setting that plan_window
    // failed to copy would show up.
    WindowDefinition def;
    def.label = "second";
    def.drag_drop_enabled = false;
    def.accept_first_mouse = true;
    def.allow_link_preview = false;
    def.zoom_hotkeys_enabled = true;
    def.theme = Theme::Dark;
    def.visible = false;
    def.focus = false;
    const WindowPlan plan = plan_window(def, std::nullopt, "vantoro://localhost/");
    EXPECT_EQ(plan.label, "second");
    EXPECT_EQ(plan.webview_label, "second");
    EXPECT_FALSE(plan.drag_drop_enabled);
    EXPECT_TRUE(plan.accept_first_mouse);
    EXPECT_FALSE(plan.webview.link_preview);
    ASSERT_TRUE(plan.zoom_script.has_value());
    EXPECT_EQ(plan.zoom_script, zoom_script(def));
    EXPECT_EQ(plan.theme, Theme::Dark);
    EXPECT_FALSE(plan.visible);
    EXPECT_FALSE(plan.focus);
}

}  // namespace
}  // namespace vantoro
