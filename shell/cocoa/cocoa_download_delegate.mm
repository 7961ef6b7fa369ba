#import "shell/cocoa/cocoa_download_delegate.h"

#include <map>
#include <optional>
#include <string>

#include "shell/cocoa/cocoa_strings.h"
#include "shell/download_session.h"
#include "support/diagnostics.h"

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

namespace {
// One for the process, as downloads outlive the delegate call that began them.
vantoro::DownloadSession& download_session() {
    static vantoro::PosixDownloadFileSystem fs;
    static vantoro::DownloadSession session(
        fs, [](std::string line) { vantoro::report_diagnostic("download", std::move(line)); });
    return session;
}

std::optional<std::string> user_download_folder() {
    NSURL* folder = [[NSFileManager defaultManager] URLsForDirectory:NSDownloadsDirectory
                                                           inDomains:NSUserDomainMask]
                        .firstObject;
    if (!folder) return std::nullopt;
    return std_string(folder.path);
}
}  // namespace

@implementation VantoroDownloadDelegate {
    std::map<const void*, vantoro::DownloadSession::Id> _downloads;  // on the main thread
}

- (std::optional<vantoro::DownloadSession::Id>)takeIdOf:(WKDownload*)download {
    auto it = _downloads.find((__bridge const void*)download);
    if (it == _downloads.end()) return std::nullopt;
    const auto id = it->second;
    _downloads.erase(it);
    return id;
}

- (void)download:(WKDownload*)download
    decideDestinationUsingResponse:(NSURLResponse*)response
                 suggestedFilename:(NSString*)suggestedFilename
                 completionHandler:(void (^)(NSURL* _Nullable destination))completionHandler {
    (void)response;
    const std::string url = std_string([[[download originalRequest] URL] absoluteString]);
    const auto begun =
        download_session().begin(url, std_string(suggestedFilename),
                                 {user_download_folder(), vantoro::home_directory(), vantoro::working_directory()});
    if (!begun) {
        completionHandler(nil);  // the download is cancelled
        return;
    }
    _downloads[(__bridge const void*)download] = begun->id;
    completionHandler([NSURL fileURLWithPath:ns_string(begun->engine_path) isDirectory:NO]);
}

- (void)downloadDidFinish:(WKDownload*)download {
    if (const auto id = [self takeIdOf:download]) download_session().finished(*id);
}

- (void)download:(WKDownload*)download didFailWithError:(NSError*)error resumeData:(NSData* _Nullable)resumeData {
    (void)resumeData;
    const auto id = [self takeIdOf:download];
    if (!id) return;
    const bool cancelled = [error.domain isEqualToString:NSURLErrorDomain] && error.code == NSURLErrorCancelled;
    download_session().failed(*id, {cancelled, std_string(error.localizedDescription)});
}

@end
