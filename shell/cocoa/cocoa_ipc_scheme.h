#pragma once
// The ipc scheme's WKURLSchemeHandler: requests go to the bridge core; answers come back
// on the main thread through the scheme's task record.
#import <WebKit/WebKit.h>

#include "bridge/bridge.h"
#include "shell/cocoa/cocoa_run_loop.h"
#include "shell/cocoa/cocoa_webview.h"

@interface VantoroIpcSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithBridge:(vantoro::Bridge*)bridge
                        target:(vantoro::DispatchTarget)target
                          post:(vantoro::cocoa::Poster)post;
// The web view the scheme was registered for; requests after it is gone are answered 500.
@property(nonatomic, weak) VantoroWebView* webView;
@end
