#include "shell/appearance.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(Appearance, theme_names_the_appkit_appearance) {
    EXPECT_STREQ(appkit_appearance_name(Theme::Dark), "NSAppearanceNameDarkAqua");
    EXPECT_STREQ(appkit_appearance_name(Theme::Light), "NSAppearanceNameAqua");
}

TEST(Appearance, only_a_switch_between_light_and_dark_is_reported) {
    AppearanceTracker tracker;
    EXPECT_FALSE(tracker.update(true));  // the starting point
    EXPECT_FALSE(tracker.update(true));
    EXPECT_EQ(tracker.update(false), theme_changed_event(false));
    EXPECT_FALSE(tracker.update(false));
    EXPECT_EQ(tracker.update(true), theme_changed_event(true));
    EXPECT_EQ(theme_changed_event(true).payload, "dark");
}

}  // namespace
}  // namespace vantoro
