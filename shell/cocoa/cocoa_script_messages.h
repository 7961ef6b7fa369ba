#pragma once
// The script message handler: posted strings go to the web view's controller, which
// answers the document that posted.
#import <WebKit/WebKit.h>

#include <memory>

#include "shell/cocoa/cocoa_webview.h"

// The name under which pages post messages (window.webkit.messageHandlers.ipc).
inline NSString* const kVantoroMessageHandlerName = @"ipc";

@interface VantoroScriptMessageHandler : NSObject <WKScriptMessageHandler>
- (instancetype)initWithRecord:(std::shared_ptr<vantoro::cocoa::WebViewRecord>)record;
@end
