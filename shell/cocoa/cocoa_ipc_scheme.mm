// Translates ipc-scheme tasks into the web view controller's ipc calls, and its answers back.
#import "shell/cocoa/cocoa_ipc_scheme.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/ipc_request.h"
#include "shell/cocoa/cocoa_scheme_answer.h"
#include "shell/cocoa/cocoa_strings.h"
#include "support/url.h"

namespace {

using vantoro::cocoa::std_string;

// Method, path and headers: everything the endpoint checks before the body.
vantoro::IpcRequest ipc_request_head(NSURLRequest* request) {
    vantoro::IpcRequest out;
    out.method = std_string([request HTTPMethod]);
    if (out.method.empty()) out.method = "GET";
    // The command stays percent-encoded until the endpoint decodes it.
    if (vantoro::Result<vantoro::Url> url = vantoro::parse_url(std_string([[request URL] absoluteString])))
        out.path = url->pathname();
    NSDictionary<NSString*, NSString*>* fields = [request allHTTPHeaderFields];
    for (NSString* name in fields) out.headers.add(std_string(name), std_string(fields[name]));
    return out;
}

// The body into the core's IpcBody until it says stop; nothing past the cap is read.
void read_ipc_body(NSURLRequest* request, vantoro::IpcBody& body) {
    if (NSData* data = [request HTTPBody]) {
        body.add(std::string_view(static_cast<const char*>(data.bytes), data.length));
    } else if (NSInputStream* stream = [request HTTPBodyStream]) {
        [stream open];
        uint8_t buffer[16384];
        for (;;) {
            const NSInteger n = [stream read:buffer maxLength:sizeof buffer];
            if (n <= 0 ||
                !body.add(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n))))
                break;
        }
        [stream close];
    }
}

}  // namespace

@implementation VantoroIpcSchemeHandler {
    std::shared_ptr<vantoro::cocoa::WebViewRecord> _record;
    vantoro::cocoa::Poster _post;
    std::shared_ptr<vantoro::cocoa::SchemeTasks> _tasks;
}

- (instancetype)initWithRecord:(std::shared_ptr<vantoro::cocoa::WebViewRecord>)record
                          post:(vantoro::cocoa::Poster)post {
    if ((self = [super init])) {
        _record = std::move(record);
        _post = std::move(post);
        _tasks = std::make_shared<vantoro::cocoa::SchemeTasks>();
    }
    return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    const bool present = _record->view() != nil;
    auto respond =
        std::make_shared<vantoro::SchemeResponder>(_tasks->responder(_tasks->start(urlSchemeTask, webView), urlSchemeTask));
    vantoro::cocoa::Poster post = _post;
    // The controller may answer from any thread; WebKit is answered from the main one.
    auto send = [respond, post](vantoro::SchemeAnswer answer) {
        auto shared = std::make_shared<vantoro::SchemeAnswer>(std::move(answer));
        post([respond, shared]() { std::move(*respond)(std::move(*shared)); });
    };
    NSURLRequest* request = [urlSchemeTask request];
    // Method, web view, headers and key are settled before a byte of the body is read.
    _record->controller().ipc_request(
        ipc_request_head(request), present, [request](vantoro::IpcBody& body) { read_ipc_body(request, body); }, send);
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    (void)webView;
    _tasks->stop(urlSchemeTask);
}

@end
