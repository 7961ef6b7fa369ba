#pragma once
// The page bridge on WKWebView: the ipc scheme handler, the script message handler and
// the start-up scripts. Requests go to the bridge core; answers come back on the main thread.
#import <WebKit/WebKit.h>

#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "shell/cocoa/cocoa_run_loop.h"
#include "shell/cocoa/cocoa_webview.h"
#include "shell/shell.h"

// The name under which pages post messages (window.webkit.messageHandlers.ipc).
inline NSString* const kVantoroMessageHandlerName = @"ipc";

@interface VantoroIpcSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithBridge:(vantoro::Bridge*)bridge
                        target:(vantoro::DispatchTarget)target
                          post:(vantoro::cocoa::Poster)post;
// The web view the scheme was registered for; requests after it is gone are answered 500.
@property(nonatomic, weak) VantoroWebView* webView;
@end

@interface VantoroScriptMessageHandler : NSObject <WKScriptMessageHandler>
- (instancetype)initWithBridge:(vantoro::Bridge*)bridge
                        target:(vantoro::DispatchTarget)target
                          post:(vantoro::cocoa::Poster)post;
@property(nonatomic, weak) VantoroWebView* webView;
@end

namespace vantoro::cocoa {

// Every start-up script of the bridge for a web view, in the order pages run them.
std::vector<std::string> bridge_startup_scripts(const Shell& shell, const std::string& window_label,
                                                const std::string& webview_label);

// Delivers a shell event to the listeners the page in the web view registered through
// the bridge; with none registered nothing is evaluated. Main thread only.
void emit_shell_event(Bridge& bridge, VantoroWebView* webView, const std::string& webview_label,
                      const ShellEvent& event);

}  // namespace vantoro::cocoa
