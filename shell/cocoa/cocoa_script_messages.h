#pragma once
// The script message handler: posted strings go to the bridge core; its answers go to the
// document that posted.
#import <WebKit/WebKit.h>

#include "bridge/bridge.h"
#include "shell/cocoa/cocoa_run_loop.h"
#include "shell/cocoa/cocoa_webview.h"

// The name under which pages post messages (window.webkit.messageHandlers.ipc).
inline NSString* const kVantoroMessageHandlerName = @"ipc";

@interface VantoroScriptMessageHandler : NSObject <WKScriptMessageHandler>
- (instancetype)initWithBridge:(vantoro::Bridge*)bridge
                        target:(vantoro::DispatchTarget)target
                          post:(vantoro::cocoa::Poster)post;
@property(nonatomic, weak) VantoroWebView* webView;
@end
