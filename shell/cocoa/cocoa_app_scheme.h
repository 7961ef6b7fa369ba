#pragma once
// The app scheme's WKURLSchemeHandler: requests are served on the task pool and answered
// from the worker thread while they are still live.
#import <WebKit/WebKit.h>

#include <string>

#include "shell/app/context.h"

@interface VantoroAppSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithContext:(const vantoro::Context&)context startOrigin:(std::string)origin;
// Every request of that web view stops; later answers are dropped.
- (void)webViewGone:(WKWebView*)webView;
@end
