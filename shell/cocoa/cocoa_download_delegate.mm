#import "shell/cocoa/cocoa_download_delegate.h"

#include <map>
#include <optional>
#include <string>

#include "shell/cocoa/cocoa_strings.h"
#include "shell/downloads.h"

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

namespace {
// Destinations still being written count as taken, so that two downloads of one name in
// flight never share a path (the file appears only once data arrives).
vantoro::PendingDownloads& pending_downloads() {
    static vantoro::PendingDownloads pending;
    return pending;
}
}  // namespace

@implementation VantoroDownloadDelegate {
    std::map<const void*, std::string> _destinations;  // by download, on the main thread
}

- (void)releaseDestinationOf:(WKDownload*)download {
    auto it = _destinations.find((__bridge const void*)download);
    if (it == _destinations.end()) return;
    pending_downloads().remove(it->second);
    _destinations.erase(it);
}

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler {
    (void)response;
    const std::string url = std_string([[[download originalRequest] URL] absoluteString]);
    const std::string directory = vantoro::download_directory(vantoro::home_directory(), vantoro::working_directory());
    if (!directory.empty() && !vantoro::ensure_directory(directory)) {
        completionHandler(nil);
        return;
    }
    const std::optional<std::string> path =
        vantoro::download_destination(url, std_string(suggestedFilename), directory,
                                      pending_downloads().taken(vantoro::path_entry_exists),
                                      vantoro::accept_all_downloads());
    if (!path) {
        completionHandler(nil);  // refused: the download is cancelled
        return;
    }
    pending_downloads().add(*path);
    _destinations[(__bridge const void*)download] = *path;
    completionHandler([NSURL fileURLWithPath:ns_string(*path) isDirectory:NO]);
}

// Finish and failure show, reveal or retry nothing; they only free the destination.
- (void)downloadDidFinish:(WKDownload*)download {
    [self releaseDestinationOf:download];
}

- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(NSData* _Nullable)resumeData {
    (void)error;
    (void)resumeData;
    [self releaseDestinationOf:download];
}

@end
