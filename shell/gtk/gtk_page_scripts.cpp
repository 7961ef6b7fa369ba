// The start-up scripts, added to the web view's content manager for the top frame.
#include <memory>
#include <string>

#include "shell/gtk/gtk_webview_host.h"
#include "shell/webview/page_scripts.h"

namespace vantoro::gtk {

void install_page_scripts(WebViewHost& host) {
    for (const std::string& source : page_startup_scripts(host.shell, host.plan)) {
        const std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
            webkit_user_script_unref);
        webkit_user_content_manager_add_script(host.content, script.get());
    }
}

}  // namespace vantoro::gtk
