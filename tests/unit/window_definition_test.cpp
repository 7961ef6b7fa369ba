/*
 * Checks how read_window_definition turns a JSON object into a WindowDefinition, and how it words
 * its refusals. Test bodies go through two helpers, one expecting a definition and one expecting
 * an error message, so they compare fields or search text without unpacking a result. Apart from
 * the check of the defaults, the tests are tables whose rows pair a key or document with its
 * outcome. They share no state and can run in any order.
 */
#include "shell/window/window_definition.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

using nlohmann::json;
using W = WindowDefinition;

// The failure recorded here is non-fatal: a refused document yields a default definition, and the
// caller's loop goes on to its next row. The streamed text is evaluated on failure alone, when the
// result does hold an error to read.
WindowDefinition read_ok(const json& j) {
    auto def = read_window_definition(j);
    EXPECT_TRUE(def.ok()) << j.dump() << ": " << def.error().message;
    return def.ok() ? *def : WindowDefinition{};
}

// A document accepted by mistake gives an empty string. Callers search the result for non-empty
// text, so they then record a second failure with their own context.
std::string read_error(const json& j) {
    auto def = read_window_definition(j);
    EXPECT_FALSE(def.ok()) << j.dump();
    return def.ok() ? "" : def.error().message;
}

TEST(WindowDefinition, only_a_label_gives_the_defaults) {
    const W def = read_ok({{"label", "other"}});
    EXPECT_EQ(def.label, "other");
    EXPECT_EQ(def.width, 800.0);
    EXPECT_EQ(def.height, 600.0);
    EXPECT_EQ(def.url, (WindowUrl{WindowUrl::Kind::App, "index.html"}));
    EXPECT_EQ(def.title, kDefaultWindowTitle);
    EXPECT_NE(def.title, "Vantoro");  // the main window's title is set away from the default
    EXPECT_FALSE(def.center);
    EXPECT_EQ(def.title_bar_style, TitleBarStyle::Visible);
    EXPECT_EQ(def.scroll_bar_style, ScrollBarStyle::Default);
    // Optional fields such as theme and data_store_identifier convert to true when they hold a
    // value, whatever it is, so one filled in by the reader makes the whole chain true.
    EXPECT_FALSE(def.theme || def.x || def.y || def.min_width || def.min_height || def.max_width || def.max_height ||
                 def.prevent_overflow || def.user_agent || def.window_classname || def.traffic_light_position ||
                 def.tabbing_identifier || def.additional_browser_args || def.window_effects || def.parent ||
                 def.proxy_url || def.devtools || def.background_color || def.background_throttling ||
                 def.data_directory || def.data_store_identifier || def.activity_name ||
                 def.created_by_activity_name || def.requested_by_scene_identifier);
    // Comparing whole objects also covers the fields not named above, such as the boolean ones;
    // label is the one expected difference.
    W expected;
    expected.label = "other";
    EXPECT_EQ(def, expected);
}

// Every boolean key: its default, and that both spellings reach the right field.
TEST(WindowDefinition, boolean_keys_have_their_defaults_and_both_spellings) {
    struct Row {
        const char* camel;
        const char* kebab;
        bool W::*field;
        bool default_value;
    };
    // disableInputAccessoryView has two rows because its underscore spelling is accepted beside
    // the hyphenated one. One-word keys are the same in both columns and are simply read twice. A
    // new boolean setting needs its own row, since the loop can't notice one that is absent.
    const Row rows[] = {
        {"create", "create", &W::create, true},
        {"dragDropEnabled", "drag-drop-enabled", &W::drag_drop_enabled, true},
        {"center", "center", &W::center, false},
        {"resizable", "resizable", &W::resizable, true},
        {"maximizable", "maximizable", &W::maximizable, true},
        {"minimizable", "minimizable", &W::minimizable, true},
        {"closable", "closable", &W::closable, true},
        {"fullscreen", "fullscreen", &W::fullscreen, false},
        {"focus", "focus", &W::focus, true},
        {"focusable", "focusable", &W::focusable, true},
        {"transparent", "transparent", &W::transparent, false},
        {"maximized", "maximized", &W::maximized, false},
        {"visible", "visible", &W::visible, true},
        {"decorations", "decorations", &W::decorations, true},
        {"alwaysOnBottom", "always-on-bottom", &W::always_on_bottom, false},
        {"alwaysOnTop", "always-on-top", &W::always_on_top, false},
        {"visibleOnAllWorkspaces", "visible-on-all-workspaces", &W::visible_on_all_workspaces, false},
        {"contentProtected", "content-protected", &W::content_protected, false},
        {"skipTaskbar", "skip-taskbar", &W::skip_taskbar, false},
        {"noRedirectionBitmap", "no-redirection-bitmap", &W::no_redirection_bitmap, false},
        {"hiddenTitle", "hidden-title", &W::hidden_title, false},
        {"acceptFirstMouse", "accept-first-mouse", &W::accept_first_mouse, false},
        {"shadow", "shadow", &W::shadow, true},
        {"incognito", "incognito", &W::incognito, false},
        {"zoomHotkeysEnabled", "zoom-hotkeys-enabled", &W::zoom_hotkeys_enabled, false},
        {"browserExtensionsEnabled", "browser-extensions-enabled", &W::browser_extensions_enabled, false},
        {"useHttpsScheme", "use-https-scheme", &W::use_https_scheme, false},
        {"javascriptDisabled", "javascript-disabled", &W::javascript_disabled, false},
        {"allowLinkPreview", "allow-link-preview", &W::allow_link_preview, true},
        {"disableInputAccessoryView", "disable-input-accessory-view", &W::disable_input_accessory_view, false},
        {"disableInputAccessoryView", "disable_input_accessory_view", &W::disable_input_accessory_view, false},
        {"limitNavigationsToAppBoundDomains", "limit-navigations-to-app-bound-domains",
         &W::limit_navigations_to_app_bound_domains, false},
        {"generalAutofillEnabled", "general-autofill-enabled", &W::general_autofill_enabled, true},
    };
    const W defaults;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.camel);
        EXPECT_EQ(defaults.*row.field, row.default_value);
        for (const char* key : {row.camel, row.kebab}) {
            // The document holds the opposite of the default, so a key that is accepted but
            // ignored can't pass: resizable defaults to true and is read as false.
            W flipped = read_ok({{key, !row.default_value}});
            EXPECT_EQ(flipped.*row.field, !row.default_value) << key;
            // With the default put back, the definition must equal an untouched one. If
            // alwaysOnTop also set always_on_bottom, that second flag would still differ here.
            flipped.*row.field = row.default_value;
            EXPECT_EQ(flipped, defaults) << key << " changed another field";
        }
        EXPECT_NE(read_error({{row.camel, "yes"}}).find("expected a boolean, got string"), std::string::npos);
    }
}

TEST(WindowDefinition, other_keys_reach_their_fields_in_both_spellings) {
    struct Row {
        const char* camel;
        // nlohmann json makes an object of a braced list whose elements are all pairs starting
        // with a string, and an array otherwise. So {{"width", 5}, {"height", 6}} is an object,
        // while {1, 2, 3} is an array.
        json value;
        // A predicate, because the fields differ in type and one pointer-to-member type could not
        // cover them.
        std::function<bool(const W&)> check;
    };
    // The rows also fix conversions. The digits of "#0f8" are doubled to 00 ff 88, a colour
    // without alpha gets 255, and the leading # may be left out. The proxy address is stored
    // normalised, with a slash after the port. Whole numbers such as -3 are accepted for
    // fractional fields. The identifier is sixteen sevens, and testing index 15 shows that the
    // last byte arrived.
    const Row rows[] = {
        {"userAgent", "UA/1", [](const W& w) { return w.user_agent == "UA/1"; }},
        {"x", 10.5, [](const W& w) { return w.x == 10.5; }},
        {"y", -3, [](const W& w) { return w.y == -3.0; }},
        {"width", 1024, [](const W& w) { return w.width == 1024.0; }},
        {"height", 768.5, [](const W& w) { return w.height == 768.5; }},
        {"minWidth", 1, [](const W& w) { return w.min_width == 1.0; }},
        {"minHeight", 2, [](const W& w) { return w.min_height == 2.0; }},
        {"maxWidth", 3, [](const W& w) { return w.max_width == 3.0; }},
        {"maxHeight", 4, [](const W& w) { return w.max_height == 4.0; }},
        {"preventOverflow", true, [](const W& w) { return w.prevent_overflow == PreventOverflow{true}; }},
        {"preventOverflow", {{"width", 5}, {"height", 6}},
         [](const W& w) { return w.prevent_overflow == PreventOverflow{OverflowMargin{5, 6}}; }},
        {"title", "T", [](const W& w) { return w.title == "T"; }},
        {"windowClassname", "cls", [](const W& w) { return w.window_classname == "cls"; }},
        {"trafficLightPosition", {{"x", 1}, {"y", 2}},
         [](const W& w) { return w.traffic_light_position == LogicalPosition{1, 2}; }},
        {"tabbingIdentifier", "tab", [](const W& w) { return w.tabbing_identifier == "tab"; }},
        {"additionalBrowserArgs", "--a", [](const W& w) { return w.additional_browser_args == "--a"; }},
        {"windowEffects", {{"effects", json::array()}},
         [](const W& w) { return w.window_effects == json{{"effects", json::array()}}; }},
        {"parent", "main", [](const W& w) { return w.parent == "main"; }},
        {"proxyUrl", "http://proxy.test:8080", [](const W& w) { return w.proxy_url == "http://proxy.test:8080/"; }},
        {"devtools", false, [](const W& w) { return w.devtools == false; }},
        {"backgroundColor", "#0f8", [](const W& w) { return w.background_color == Rgba{0x00, 0xff, 0x88, 0xff}; }},
        {"backgroundColor", "102030", [](const W& w) { return w.background_color == Rgba{0x10, 0x20, 0x30, 0xff}; }},
        {"backgroundColor", "#10203040",
         [](const W& w) { return w.background_color == Rgba{0x10, 0x20, 0x30, 0x40}; }},
        {"backgroundColor", {1, 2, 3}, [](const W& w) { return w.background_color == Rgba{1, 2, 3, 255}; }},
        {"backgroundColor", {{"red", 1}, {"green", 2}, {"blue", 3}, {"alpha", 4}},
         [](const W& w) { return w.background_color == Rgba{1, 2, 3, 4}; }},
        {"backgroundThrottling", "suspend",
         [](const W& w) { return w.background_throttling == BackgroundThrottling::Suspend; }},
        {"dataDirectory", "/tmp/d", [](const W& w) { return w.data_directory == "/tmp/d"; }},
        {"dataStoreIdentifier", json(std::vector<int>(16, 7)),
         [](const W& w) { return w.data_store_identifier && (*w.data_store_identifier)[15] == 7; }},
        {"scrollBarStyle", "fluentOverlay",
         [](const W& w) { return w.scroll_bar_style == ScrollBarStyle::FluentOverlay; }},
        {"activityName", "a", [](const W& w) { return w.activity_name == "a"; }},
        {"createdByActivityName", "b", [](const W& w) { return w.created_by_activity_name == "b"; }},
        {"requestedBySceneIdentifier", "c", [](const W& w) { return w.requested_by_scene_identifier == "c"; }},
    };
    for (const Row& row : rows) {
        std::string kebab;
        // Derives the hyphenated spelling so that a row needs one name: the W of minWidth becomes
        // -w, giving min-width. The arithmetic relies on the keys being plain ASCII letters.
        for (const char* p = row.camel; *p; ++p)
            kebab += (*p >= 'A' && *p <= 'Z') ? std::string("-") + static_cast<char>(*p - 'A' + 'a') : std::string(1, *p);
        for (const std::string& key : {std::string(row.camel), kebab}) {
            SCOPED_TRACE(key + " = " + row.value.dump());
            EXPECT_TRUE(row.check(read_ok({{key, row.value}})));
        }
    }
}

TEST(WindowDefinition, url_is_classified_by_scheme) {
    struct Case {
        const char* text;
        WindowUrl::Kind kind;
        const char* value;
    };
    const Case cases[] = {
        {"https://app.vantoro.tech/optionchain/nifty?source=linux", WindowUrl::Kind::External,
         "https://app.vantoro.tech/optionchain/nifty?source=linux"},
        {"HTTP://Example.COM", WindowUrl::Kind::External, "http://example.com/"},
        {"vantoro://localhost/", WindowUrl::Kind::Custom, "vantoro://localhost/"},
        {"about:blank", WindowUrl::Kind::Custom, "about:blank"},
        {"index.html", WindowUrl::Kind::App, "index.html"},
        {"/pages/a.html", WindowUrl::Kind::App, "/pages/a.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const W def = read_ok({{"url", c.text}});
        EXPECT_EQ(def.url.kind, c.kind);
        EXPECT_EQ(def.url.value, c.value);
    }
}

TEST(WindowDefinition, theme_and_title_bar_style_reading_rules) {
    // Reading is lenient here: "dark" matches in any letter case, and other text such as "darkish"
    // means Light without an error.
    const std::pair<const char*, Theme> themes[] = {
        {"dark", Theme::Dark}, {"DARK", Theme::Dark}, {"Dark", Theme::Dark},
        {"light", Theme::Light}, {"darkish", Theme::Light}, {"", Theme::Light},
    };
    // An unset optional does not equal a Theme, so this also proves that a value was stored.
    for (auto [text, theme] : themes) EXPECT_EQ(read_ok({{"theme", text}}).theme, theme) << text;
    // Null leaves the theme unset, which is distinct from Light; for url, null is an error.
    EXPECT_FALSE(read_ok({{"theme", nullptr}}).theme.has_value());

    // Unknown text falls back to Visible. That is also the default, so the Overlay and Transparent
    // rows are the ones that show the key is really read.
    const std::pair<const char*, TitleBarStyle> styles[] = {
        {"Overlay", TitleBarStyle::Overlay},         {"OVERLAY", TitleBarStyle::Overlay},
        {"transparent", TitleBarStyle::Transparent}, {"Visible", TitleBarStyle::Visible},
        {"sideways", TitleBarStyle::Visible},
    };
    for (auto [text, style] : styles) {
        EXPECT_EQ(read_ok({{"titleBarStyle", text}}).title_bar_style, style) << text;
        EXPECT_EQ(read_ok({{"title-bar-style", text}}).title_bar_style, style) << text;
    }
}

TEST(WindowDefinition, malformed_documents_are_refused_with_the_key_named) {
    struct Case {
        json doc;
        const char* message;
    };
    // Strictness differs by key: "Throttle" is refused for its capital letter, whereas theme and
    // title bar style tolerate unknown text. Type errors quote the key as the document spells it,
    // so min-width keeps its hyphen. For {1, 2, 300} the message points at index 2, since 300 does
    // not fit a byte. Giving both spellings of one setting is an error even though either is valid
    // alone, and a misspelt key is refused, not ignored.
    const Case cases[] = {
        {json::array(), "expected an object, got array"},
        {{{"width", "800"}}, "window key \"width\": expected a number, got string"},
        {{{"min-width", true}}, "window key \"min-width\": expected a number, got boolean"},
        {{{"label", 3}}, "window key \"label\": expected a string, got number"},
        {{{"theme", 1}}, "window key \"theme\": expected a string"},
        {{{"titleBarStyle", false}}, "window key \"titleBarStyle\": expected a string"},
        {{{"url", nullptr}}, "window key \"url\": expected a string"},
        {{{"preventOverflow", {{"width", -1}, {"height", 0}}}}, "preventOverflow.width"},
        {{{"backgroundColor", "#12345"}}, "3, 6 or 8 hex digits"},
        {{{"backgroundColor", "#ggg"}}, "non-hex digit"},
        {{{"backgroundColor", {1, 2, 300}}}, "backgroundColor[2]"},
        {{{"backgroundThrottling", "Throttle"}}, "expected \"disabled\", \"suspend\" or \"throttle\""},
        {{{"scrollBarStyle", "overlay"}}, "expected \"default\" or \"fluentOverlay\""},
        {{{"dataStoreIdentifier", {1, 2, 3}}}, "an array of 16 bytes"},
        {{{"proxyUrl", "not a url"}}, "window key \"proxyUrl\": not a valid URL"},
        {{{"minWidth", 1}, {"min-width", 2}}, "name the same setting"},
        {{{"widht", 800}}, "unknown key \"widht\""},
    };
    for (const Case& c : cases) {
        const std::string message = read_error(c.doc);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.doc.dump() << " -> " << message;
    }
}

}  // namespace
}  // namespace vantoro
