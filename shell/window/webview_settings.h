#pragma once
// How the web view behaves, decided once from the window definition and the shell's fixed
// policy: each back end translates these fields into its engine's settings and decides
// none of them itself.
#include <string>

#include "shell/window/window_definition.h"

namespace vantoro {

struct WebViewSettings {
    bool javascript = true;
    bool autoplay_without_gesture = true;  // no media type waits for a user action
    bool element_full_screen = true;       // the page's full-screen requests are granted
    bool picture_in_picture = true;
    bool tab_focuses_links = true;
    bool developer_extras = false;  // no web inspector, and no means to open one
    bool back_forward_gestures = false;
    bool link_preview = true;
    bool persistent_data = true;  // cookies, local storage and caches survive restarts
    // Where the platform keeps cookies in a file of the shell's choosing: its name inside
    // the website data folder.
    std::string cookie_file = "cookies.sqlite";

    bool operator==(const WebViewSettings&) const = default;
};

WebViewSettings webview_settings(const WindowDefinition& def);

}  // namespace vantoro
