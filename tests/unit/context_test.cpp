/*
 * Checks the application context built from the embedded configuration, and the reader that parses
 * that configuration. Two tests share one context that is built on first use and then only read;
 * the others build or parse their own, so nothing they change leaks across. Values are compared
 * field by field, then the main window is compared as a whole, and finally start-URL overrides and
 * damaged settings are tried.
 */
#include "shell/app/context.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/app/default_icon.h"
#include "shell/app/shell.h"
#include "support/url.h"

namespace vantoro {
namespace {

using nlohmann::json;

// Built on the first call and kept until the program ends, so references into it stay valid across
// tests. If building fails, the exception leaves the static uninitialised: the calling test fails
// with the message, and the next call tries again.
const Context& context() {
    static const Context ctx = [] {
        auto built = build_context(AssetTable{});
        if (!built) throw std::runtime_error(built.error().message);
        return std::move(*built);
    }();
    return ctx;
}

TEST(Context, holds_the_configured_values) {
    const Context& c = context();
    const Config& cfg = c.config;
    const SecurityConfig& sec = cfg.app.security;
    const BundleConfig& b = cfg.bundle;
    const std::string start_url = std::string("https://app.vantoro.tech/optionchain/nifty?source=") + kOsName;
    // Holding both sides as JSON lets one table mix strings, numbers, flags and lists. JSON
    // numbers compare by value, so a size_t count can be matched against a plain int.
    struct Row {
        const char* what;
        json actual, expected;
    };
    // Optional texts fall back to "?", so a missing one shows up as an ordinary mismatch instead
    // of an access to an empty optional. Settings expected to be unset are checked through
    // has_value. The icon row ties its numbers together: 512 x 512 pixels at 4 bytes each make
    // 1048576 bytes.
    const Row rows[] = {
        {"schema", cfg.schema.has_value(), false},
        {"product name", cfg.product_name.value_or("?"), "Vantoro"},
        {"main binary name", cfg.main_binary_name.has_value(), false},
        {"version", cfg.version.value_or("?"), "27.2.0"},
        {"identifier", cfg.identifier, "kestrine.in.vantoro"},
        {"window count", cfg.app.windows.size(), 1},
        {"tray icon", cfg.app.tray_icon.has_value(), false},
        {"platform flags", {cfg.app.private_window_api, cfg.app.global_script_object, cfg.app.gtk_application_id},
         {false, false, false}},
        {"csp", sec.csp.has_value() || sec.development_csp.has_value(), false},
        {"freeze prototype", sec.freeze_prototype, false},
        {"disable csp modification", sec.disable_asset_csp_modification, false},
        {"asset protocol", {sec.asset_protocol_enabled, sec.asset_protocol_scope.size()}, {false, 0}},
        {"pattern", sec.pattern, "brownfield"},
        {"context pattern", c.pattern, "brownfield"},
        {"capabilities", sec.capabilities.size(), 0},
        {"headers", sec.headers.has_value(), false},
        {"frontend dist", cfg.build.frontend_directory, "../www"},
        {"dev url", cfg.build.development_url.has_value(), false},
        {"build commands",
         {cfg.build.runner.has_value(), cfg.build.development_command.has_value(),
          cfg.build.build_command.has_value(), cfg.build.bundle_command.has_value(),
          cfg.build.features.has_value()},
         {false, false, false, false, false}},
        {"watch folders", cfg.build.watched_folders.size(), 0},
        {"bundle targets", b.targets, "all"},
        {"bundle icons", b.icons, {"icons/icon.icns", "icons/icon.ico"}},
        {"publisher, copyright", {b.publisher.has_value(), b.copyright.has_value()}, {false, false}},
        {"macOS minimum", b.macos_minimum_system_version, "10.13"},
        {"hardened runtime", b.macos_hardened_runtime, true},
        {"macOS files", b.macos_files.size(), 0},
        {"dmg window size", {b.dmg_window_size.a, b.dmg_window_size.b}, {660, 400}},
        {"dmg app position", {b.dmg_app_position.a, b.dmg_app_position.b}, {180, 170}},
        {"dmg link position", {b.dmg_applications_link_position.a, b.dmg_applications_link_position.b}, {480, 170}},
        {"dmg position, background", {b.dmg_window_position.has_value(), b.dmg_background.has_value()},
         {false, false}},
        {"iOS minimum", b.ios_minimum_system_version, "15.0"},
        {"android min sdk", b.android_min_sdk_version, 24},
        {"rpm", {b.rpm_release, b.rpm_epoch}, {"1", 0}},
        {"webview install",
         {b.windows_webview_install_mode.method, b.windows_webview_install_mode.silent},
         {"bootstrapper-download", true}},
        {"plugins", cfg.plugins.size(), 0},
        {"package name", c.package.name, "Vantoro"},
        {"package version", c.package.version.to_string(), "27.2.0"},
        {"version parts",
         {c.package.version.major, c.package.version.minor, c.package.version.patch, c.package.version.pre,
          c.package.version.build},
         {27, 2, 0, "", ""}},
        {"authors", c.package.authors, "Kestrine"},
        {"description", c.package.description, "Vantoro: option chain analytics for Indian options traders"},
        {"package short name", c.package.package_name, "vantoro"},
        {"app icon", c.app_icon.has_value(), false},
        {"icon size", {c.default_window_icon().width, c.default_window_icon().height, c.default_window_icon().rgba.size()},
         {512, 512, 1048576}},
        {"start url", cfg.app.windows.at(0).url.value, start_url},
    };
    // EXPECT rather than ASSERT, so one run reports every row that differs, by name.
    for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.what;

    // Equal addresses are the point here: equal pixels alone would also pass if the context held
    // its own copy.
    EXPECT_EQ(c.default_window_icon().rgba.data(), default_window_icon_rgba().data()) << "icon is referenced, not copied";
}

TEST(Context, main_window_differs_from_a_default_one_only_where_configured) {
    const WindowDefinition& main = context().config.app.windows.at(0);
    // Starts from the defaults and sets just the configured fields, so a default that changes
    // moves both sides of the comparison together unless the configuration overrides it.
    WindowDefinition expected;
    expected.url = WindowUrl{WindowUrl::Kind::External,
                             std::string("https://app.vantoro.tech/optionchain/nifty?source=") + kOsName};
    expected.center = true;
    expected.width = 1280.0;
    expected.height = 800.0;
    expected.min_width = 900.0;
    expected.min_height = 600.0;
    expected.title = "Vantoro";
    expected.theme = Theme::Dark;
    EXPECT_EQ(main, expected);
    // The expected window leaves label and create at their defaults, so the comparison above can't
    // tell what those defaults are. These two lines fix the actual values.
    EXPECT_EQ(main.label, "main");
    EXPECT_TRUE(main.create);

    auto url = parse_url(main.url.value);
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->pathname(), "/optionchain/nifty");
    EXPECT_EQ(url->search(), std::string("?source=") + kOsName);
    // The fixed part of the URL is 50 characters, written as 55 - 5: with a five-letter system
    // name such as linux the whole is 55. An extra or lost character in the URL changes the sum.
    EXPECT_EQ(main.url.value.size(), 55u - 5u + std::string_view(kOsName).size());
}

TEST(Context, options_replace_only_the_start_url_and_keep_the_assets) {
    // The table refers to these bytes without copying them, as the pointer check at the end of
    // this block shows, so they need to outlive the context. Static storage guarantees that.
    static const std::uint8_t bytes[] = {1, 2, 3};
    AssetTable assets({{"/index.html", bytes}});
    auto built = build_context(std::move(assets), ContextOptions{"http://127.0.0.1:8123/page?x=1"});
    ASSERT_TRUE(built.ok()) << built.error().message;
    const WindowDefinition& main = built->config.app.windows.at(0);
    EXPECT_EQ(main.url.kind, WindowUrl::Kind::External);
    EXPECT_EQ(main.url.value, "http://127.0.0.1:8123/page?x=1");
    // The width still comes from the embedded configuration, so the override replaces the address
    // without resetting the rest of the window.
    EXPECT_EQ(main.width, 1280.0);
    ASSERT_EQ(built->assets.entries().size(), 1u);
    EXPECT_EQ(built->assets.entries()[0].brotli.data(), bytes);

    // An override that doesn't parse as an absolute URL makes the whole build fail; it isn't
    // ignored in favour of the configured address.
    auto relative = build_context(AssetTable{}, ContextOptions{"not a url"});
    ASSERT_FALSE(relative.ok());
    EXPECT_NE(relative.error().message.find("not an absolute URL"), std::string::npos) << relative.error().message;
}

TEST(Context, configuration_reader_rejects_misspelt_and_mistyped_settings) {
    const json base = json::parse(embedded_config_text());
    struct Case {
        const char* pointer;
        json value;
        const char* message;
    };
    // Each row spoils one setting, so the error can be traced to it. Between them they cover an
    // unknown key, a negative number where an unsigned one is needed, a string in place of a list
    // or a number, and a well-typed value that isn't supported. The expected text includes the
    // path to the setting in all rows but the last.
    const Case cases[] = {
        {"/app/security/freezePrototipe", true, "configuration.app.security: unknown key \"freezePrototipe\""},
        {"/bundle/android/minSdkVersion", -1, "configuration.bundle.android.minSdkVersion: expected an unsigned"},
        {"/bundle/icons", "icons/icon.icns", "configuration.bundle.icons: expected a list of strings"},
        {"/app/windows/0/width", "wide", "configuration.app.windows[0]: window key \"width\": expected a number"},
        {"/app/security/pattern", "isolation", "only \"brownfield\" is supported"},
    };
    for (const Case& c : cases) {
        // A fresh copy per row keeps an earlier bad value from causing a later row's error.
        json doc = base;
        // Indexing by pointer adds a missing key and overwrites an existing one, so the same line
        // can plant the misspelt name and replace the valid width. The 0 in /app/windows/0/width
        // picks the first list element.
        doc[json::json_pointer(c.pointer)] = c.value;
        auto read = read_config_document(doc, "linux");
        ASSERT_FALSE(read.ok()) << c.pointer;
        // Matching a part of the message leaves its remaining wording free to change.
        EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
    }
}

}  // namespace
}  // namespace vantoro
