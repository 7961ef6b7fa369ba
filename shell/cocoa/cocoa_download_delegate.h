#pragma once
// Where downloads that pages start are saved: the core's destination decision.
#import <WebKit/WebKit.h>

API_AVAILABLE(macos(11.3))
@interface VantoroDownloadDelegate : NSObject <WKDownloadDelegate>
@end
