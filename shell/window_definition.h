#pragma once
// One window and its web view, as the configuration describes it.
// (Skeleton: the full key set and its JSON reader are filled in by the context work.)
#include <optional>
#include <string>

namespace vantoro {

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };

struct WindowUrl {
    enum class Kind { App, External, Custom };
    Kind kind = Kind::App;
    std::string value = "index.html";  // app path, or the serialised URL
};

struct WindowDefinition {
    std::string label = "main";
    bool create = true;
    WindowUrl url;
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x, y;
    double width = 800.0;
    double height = 600.0;
    std::optional<double> min_width, min_height, max_width, max_height;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool decorations = true;
    std::optional<Theme> theme;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool zoom_hotkeys_enabled = false;
};

}  // namespace vantoro
