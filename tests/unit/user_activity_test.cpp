/*
 * Checks which activity types are accepted and which URL, if any, continuing one yields.
 */
#include "shell/macos/user_activity.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(UserActivity, only_web_browsing_is_accepted) {
    EXPECT_TRUE(accepts_user_activity("NSUserActivityTypeBrowsingWeb"));
    EXPECT_FALSE(accepts_user_activity("com.example.editing"));
    EXPECT_FALSE(accepts_user_activity(""));
}

// Both conditions must hold: a missing or unparsable URL gives nullopt, and so does a good URL
// under another type.
TEST(UserActivity, continuing_needs_browsing_and_a_url_that_parses) {
    struct Case {
        const char* type;
        std::optional<std::string_view> url;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"NSUserActivityTypeBrowsingWeb", "https://app.example.test/a?b=1", "https://app.example.test/a?b=1"},
        {"NSUserActivityTypeBrowsingWeb", "https://HOST.example.test", "https://host.example.test/"},
        {"NSUserActivityTypeBrowsingWeb", "not a url", std::nullopt},
        {"NSUserActivityTypeBrowsingWeb", std::nullopt, std::nullopt},
        {"com.example.editing", "https://app.example.test/", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(continued_activity_url(c.type, c.url), c.opened) << c.type;
}

}  // namespace
}  // namespace vantoro
