#pragma once
// Translates the download delegate calls into the core's download session.
#import <WebKit/WebKit.h>

API_AVAILABLE(macos(11.3))
@interface VantoroDownloadDelegate : NSObject <WKDownloadDelegate>
@end
