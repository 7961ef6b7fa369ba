#pragma once
// Translates the download delegate calls into the core's download session.
#import <WebKit/WebKit.h>

#include <optional>
#include <string>

namespace vantoro::cocoa {
// The user's Downloads folder as the system names it, none when it has none.
std::optional<std::string> user_download_folder();
}  // namespace vantoro::cocoa

API_AVAILABLE(macos(11.3))
@interface VantoroDownloadDelegate : NSObject <WKDownloadDelegate>
@end
