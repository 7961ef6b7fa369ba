/*
 * Checks how a light or dark appearance becomes a page event and a view background. The tracker
 * test feeds one object a run of readings, so each answer depends on the reading before it. The
 * background test builds a new object per theme and asks for its colour before and after the first
 * commit.
 */
#include "shell/window/appearance.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/webview/theme_event.h"

namespace vantoro {
namespace {

TEST(Appearance, theme_event_names_light_or_dark) {
    EXPECT_EQ(theme_changed_event(true), (ShellEvent{"vantoro://theme-changed", "dark"}));
    EXPECT_EQ(theme_changed_event(false).payload.dump(), R"("light")");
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

TEST(Appearance, a_dark_empty_view_is_dark_until_the_first_document_commits) {
    struct Case {
        std::optional<Theme> theme;
        std::optional<Rgba> initial, first_commit;
    };
    // The dark row starts at opaque 0x1e1e1e and hands back the engine default at the first
    // commit. The light and unset rows start without a colour, so their first commit has nothing
    // to undo.
    for (const Case& c : std::vector<Case>{{Theme::Dark, Rgba{0x1e, 0x1e, 0x1e, 0xff}, kEngineDefaultBackground},
                                           {Theme::Light, std::nullopt, std::nullopt},
                                           {std::nullopt, std::nullopt, std::nullopt}}) {
        ViewBackground background(c.theme);
        EXPECT_EQ(background.initial(), c.initial);
        EXPECT_EQ(background.document_committed(), c.first_commit);
        EXPECT_EQ(background.document_committed(), std::nullopt);  // later pages change nothing
    }
}

}  // namespace
}  // namespace vantoro
