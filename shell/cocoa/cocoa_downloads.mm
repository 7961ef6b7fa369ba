#import "shell/cocoa/cocoa_downloads.h"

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

std::optional<std::string> user_download_folder() {
    NSURL* folder = [[NSFileManager defaultManager] URLsForDirectory:NSDownloadsDirectory
                                                           inDomains:NSUserDomainMask]
                        .firstObject;
    if (!folder) return std::nullopt;
    return std_string(folder.path);
}
}  // namespace

@implementation VantoroDownloadDelegate

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler {
    (void)response;
    const std::string url = std_string([[[download originalRequest] URL] absoluteString]);
    const std::optional<std::string> path = vantoro::process_downloads().destination(
        token_of(download), url, std_string(suggestedFilename), user_download_folder());
    if (!path) {
        completionHandler(nil);  // the download is cancelled
        return;
    }
    completionHandler([NSURL fileURLWithPath:ns_string(*path) isDirectory:NO]);
}

- (void)downloadDidFinish:(WKDownload*)download {
    vantoro::process_downloads().finished(token_of(download));
}

- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(NSData* _Nullable)resumeData {
    (void)resumeData;
    const bool cancelled = [error.domain isEqualToString:NSURLErrorDomain] && error.code == NSURLErrorCancelled;
    vantoro::process_downloads().failed(token_of(download), {cancelled, std_string(error.localizedDescription)});
}

@end
