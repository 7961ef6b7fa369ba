// Translates the WKDownload delegate calls into the core's download session.
#import "shell/cocoa/cocoa_downloads.h"

#include <cstdint>
#include <optional>
#include <string>

#include "shell/cocoa/cocoa_strings.h"
#include "shell/webview/download_session.h"

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

namespace {
// Reached only from the download delegate, which exists from 11.3.
API_AVAILABLE(macos(11.3)) vantoro::EngineDownloads::Token token_of(WKDownload* download) {
    return reinterpret_cast<vantoro::EngineDownloads::Token>((__bridge const void*)download);
}

// Foundation answers -1 for a length it was not told.
vantoro::DownloadResponse response_of(NSURLResponse* response) {
    vantoro::DownloadResponse out;
    if (response.expectedContentLength >= 0) out.content_length = std::uint64_t(response.expectedContentLength);
    if ([response isKindOfClass:[NSHTTPURLResponse class]])
        if (NSString* encoding = [(NSHTTPURLResponse*)response valueForHTTPHeaderField:@"Content-Encoding"])
            out.content_encoding = std_string(encoding);
    return out;
}
}  // namespace

std::optional<std::string> vantoro::cocoa::user_download_folder() {
    NSURL* folder = [[NSFileManager defaultManager] URLsForDirectory:NSDownloadsDirectory
                                                           inDomains:NSUserDomainMask]
                        .firstObject;
    if (!folder) return std::nullopt;
    return std_string(folder.path);
}

@implementation VantoroDownloadDelegate

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler {
    const std::string url = std_string([[[download originalRequest] URL] absoluteString]);
    const std::optional<std::string> path = vantoro::process_downloads().destination(
        token_of(download), url, std_string(suggestedFilename), vantoro::cocoa::user_download_folder(), response_of(response));
    if (!path) {
        completionHandler(nil);  // the download is cancelled
        return;
    }
    completionHandler([NSURL fileURLWithPath:ns_string(*path) isDirectory:NO]);
}

- (void)downloadDidFinish:(WKDownload*)download {
    // The download's progress counts the bytes written; one the engine never fed (no
    // total) counts nothing, and the file is kept.
    NSProgress* progress = download.progress;
    const bool counted = progress.totalUnitCount > 0 && progress.completedUnitCount >= 0;
    vantoro::process_downloads().finished(
        token_of(download), counted ? std::optional<std::uint64_t>(progress.completedUnitCount) : std::nullopt);
}

- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(NSData* _Nullable)resumeData {
    (void)resumeData;
    const bool cancelled = [error.domain isEqualToString:NSURLErrorDomain] && error.code == NSURLErrorCancelled;
    vantoro::process_downloads().failed(token_of(download), {cancelled, std_string(error.localizedDescription)});
}

@end
