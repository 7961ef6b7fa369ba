#pragma once
// One window and its web view, as the configuration describes it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace vantoro {

// Title of a window whose definition names none; the main window sets its own.
inline constexpr const char* kDefaultWindowTitle = "Vantoro Shell";

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

// What the web view opens: an app path served by the app scheme, or a whole URL.
struct WindowUrl {
    enum class Kind { App, External, Custom };
    Kind kind = Kind::App;
    std::string value = "index.html";  // app path, or the serialised URL
    bool operator==(const WindowUrl&) const = default;
};

// Margin kept free at the screen edges when overflow is prevented.
struct OverflowMargin {
    std::uint32_t width = 0, height = 0;
    bool operator==(const OverflowMargin&) const = default;
};
// A plain on/off flag, or on with a margin.
using PreventOverflow = std::variant<bool, OverflowMargin>;

struct LogicalPosition {
    double x = 0, y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

struct Rgba {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Rgba&) const = default;
};

using DataStoreIdentifier = std::array<std::uint8_t, 16>;

// Fields are the configuration keys in declaration order, snake_case of the camelCase key.
struct WindowDefinition {
    std::string label = "main";
    bool create = true;
    WindowUrl url;
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x, y;
    double width = 800.0;
    double height = 600.0;
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<PreventOverflow> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = kDefaultWindowTitle;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    bool no_redirection_bitmap = false;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    std::optional<LogicalPosition> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<nlohmann::json> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<std::string> proxy_url;  // serialised URL
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools;
    std::optional<Rgba> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::string> data_directory;
    std::optional<DataStoreIdentifier> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
    bool limit_navigations_to_app_bound_domains = false;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled = true;

    bool operator==(const WindowDefinition&) const = default;
};

// Reads a definition from a JSON object; absent keys keep their defaults.
Result<WindowDefinition> read_window_definition(const nlohmann::json& json);

// Classifies a `url` value: http(s) URL, other-scheme URL, or app path.
Result<WindowUrl> read_window_url(std::string_view text);

// "#rgb", "#rrggbb" or "#rrggbbaa" (the '#' optional).
Result<Rgba> parse_hex_colour(std::string_view text);

}  // namespace vantoro
