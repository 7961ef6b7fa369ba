#include "shell/window/webview_settings.h"

namespace vantoro {

WebViewSettings webview_settings(const WindowDefinition& def) {
    WebViewSettings settings;
    settings.javascript = !def.javascript_disabled;
    settings.link_preview = def.allow_link_preview;
    settings.persistent_data = !def.incognito;
    return settings;
}

}  // namespace vantoro
