// The web view's settings as both back ends receive them: the fixed policy, and the keys
// of the window definition that change it.
#include "shell/window/webview_settings.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantoro {
namespace {

TEST(WebViewSettings, follow_the_definition_over_the_fixed_policy) {
    // The main window's policy: scripts, autoplay without a gesture, element full screen,
    // picture in picture and tab to links on; no inspector, no swipe navigation; link
    // previews and persistent data as the definition says.
    WebViewSettings policy;
    policy.javascript = true;
    policy.autoplay_without_gesture = true;
    policy.element_full_screen = true;
    policy.picture_in_picture = true;
    policy.tab_focuses_links = true;
    policy.developer_extras = false;
    policy.back_forward_gestures = false;
    policy.link_preview = true;
    policy.persistent_data = true;
    policy.cookie_file = "cookies.sqlite";

    struct Case {
        const char* name;
        std::function<void(WindowDefinition&)> change;
        std::function<void(WebViewSettings&)> expect;
    };
    const Case cases[] = {
        {"defaults", [](WindowDefinition&) {}, [](WebViewSettings&) {}},
        {"javascriptDisabled", [](WindowDefinition& d) { d.javascript_disabled = true; },
         [](WebViewSettings& s) { s.javascript = false; }},
        {"allowLinkPreview false", [](WindowDefinition& d) { d.allow_link_preview = false; },
         [](WebViewSettings& s) { s.link_preview = false; }},
        {"incognito", [](WindowDefinition& d) { d.incognito = true; },
         [](WebViewSettings& s) { s.persistent_data = false; }},
        // The program holds no means to open an inspector, whatever the definition asks.
        {"devtools true", [](WindowDefinition& d) { d.devtools = true; }, [](WebViewSettings&) {}},
    };
    for (const Case& c : cases) {
        WindowDefinition def;
        c.change(def);
        WebViewSettings expected = policy;
        c.expect(expected);
        EXPECT_EQ(webview_settings(def), expected) << c.name;
    }
}

}  // namespace
}  // namespace vantoro
