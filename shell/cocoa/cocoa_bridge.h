#pragma once
// The page bridge on WKWebView: the ipc scheme, script messages and page scripts, and the
// event path into the page.
#import <WebKit/WebKit.h>

#include <string>

#include "bridge/bridge.h"
#include "shell/cocoa/cocoa_ipc_scheme.h"
#include "shell/cocoa/cocoa_page_scripts.h"
#include "shell/cocoa/cocoa_script_messages.h"
#include "shell/cocoa/cocoa_webview.h"
#include "shell/shell.h"

namespace vantoro::cocoa {

// Delivers a shell event to the listeners the page in the web view registered through
// the bridge; with none registered nothing is evaluated. Main thread only.
void emit_shell_event(Bridge& bridge, VantoroWebView* webView, const std::string& webview_label,
                      const ShellEvent& event);

}  // namespace vantoro::cocoa
