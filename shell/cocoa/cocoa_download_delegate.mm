#import "shell/cocoa/cocoa_download_delegate.h"

#include <optional>
#include <string>

#include "shell/cocoa/cocoa_strings.h"
#include "shell/downloads.h"

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

@implementation VantoroDownloadDelegate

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
        vantoro::download_destination(url, std_string(suggestedFilename), directory, vantoro::path_entry_exists,
                                      vantoro::accept_all_downloads());
    if (!path) {
        completionHandler(nil);  // refused: the download is cancelled
        return;
    }
    completionHandler([NSURL fileURLWithPath:ns_string(*path) isDirectory:NO]);
}

// No finish or failure handler is installed: nothing is shown, revealed or retried.
- (void)downloadDidFinish:(WKDownload*)download {
    (void)download;
}

- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(NSData* _Nullable)resumeData {
    (void)download;
    (void)error;
    (void)resumeData;
}

@end
