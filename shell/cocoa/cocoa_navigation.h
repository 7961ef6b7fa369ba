#pragma once
// The navigation delegate: navigation and response policy, downloads, page loads and
// content-process crashes, each decided by the core.
#import <WebKit/WebKit.h>

@interface VantoroNavigationDelegate : NSObject <WKNavigationDelegate>
@end
