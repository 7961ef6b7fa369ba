#pragma once
// The ipc scheme's WKURLSchemeHandler: requests go to the web view's controller; answers
// come back on the main thread through the scheme's task record.
#import <WebKit/WebKit.h>

#include <memory>

#include "shell/cocoa/cocoa_run_loop.h"
#include "shell/cocoa/cocoa_webview.h"

@interface VantoroIpcSchemeHandler : NSObject <WKURLSchemeHandler>
// Requests after the record's view is gone are answered as the controller says.
- (instancetype)initWithRecord:(std::shared_ptr<vantoro::cocoa::WebViewRecord>)record
                          post:(vantoro::cocoa::Poster)post;
@end
