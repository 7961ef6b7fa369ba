#import "shell/cocoa/cocoa_bridge.h"

#include <optional>
#include <string>

namespace vantoro::cocoa {

void emit_shell_event(Bridge& bridge, VantoroWebView* webView, const std::string& webview_label,
                      const ShellEvent& event) {
    std::optional<std::string> script = bridge.events().emit_event(webview_label, event.name, event.payload);
    if (script && webView.hooks) webView.hooks->scripts.evaluate(*script);
}

}  // namespace vantoro::cocoa
