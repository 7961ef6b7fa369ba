// The bridge's start-up scripts, added to the web view's content manager for the top frame.
#include <string>
#include <string_view>

#include "bridge/scripts.h"
#include "shell/gtk/gtk_bridge_view.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {

void install_page_scripts(WebViewHost& host) {
    StartupScriptInputs inputs;
    inputs.transport_script = host.shell.transport_script;
    inputs.window_label = host.window_label;
    inputs.webview_label = host.webview_label;
    inputs.pattern = host.shell.context.pattern.empty() ? std::string_view("brownfield")
                                                        : std::string_view(host.shell.context.pattern);
    inputs.freeze_prototype = host.shell.context.config.app.security.freeze_prototype;
    for (const std::string& source : render_startup_scripts(inputs)) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(host.content, script);
        webkit_user_script_unref(script);
    }
}

}  // namespace vantoro::gtk
