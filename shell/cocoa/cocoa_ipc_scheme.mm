#import "shell/cocoa/cocoa_ipc_scheme.h"

#include <memory>
#include <optional>
#include <string>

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

// The body up to the cap; none once it passes it, and nothing past it is read.
std::optional<std::string> ipc_body(NSURLRequest* request) {
    std::string out;
    if (NSData* body = [request HTTPBody]) {
        if (!vantoro::ipc_body_fits(body.length)) return std::nullopt;
        out.assign(static_cast<const char*>(body.bytes), body.length);
    } else if (NSInputStream* stream = [request HTTPBodyStream]) {
        [stream open];
        uint8_t buffer[16384];
        bool fits = true;
        for (;;) {
            const NSInteger n = [stream read:buffer maxLength:sizeof buffer];
            if (n <= 0) break;
            out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
            if (!vantoro::ipc_body_fits(out.size())) {
                fits = false;
                break;
            }
        }
        [stream close];
        if (!fits) return std::nullopt;
    }
    return out;
}

}  // namespace

@implementation VantoroIpcSchemeHandler {
    vantoro::Bridge* _bridge;
    vantoro::DispatchTarget _target;
    vantoro::cocoa::Poster _post;
    std::shared_ptr<vantoro::cocoa::SchemeTasks> _tasks;
}

- (instancetype)initWithBridge:(vantoro::Bridge*)bridge
                        target:(vantoro::DispatchTarget)target
                          post:(vantoro::cocoa::Poster)post {
    if ((self = [super init])) {
        _bridge = bridge;
        _target = std::move(target);
        _post = std::move(post);
        _tasks = std::make_shared<vantoro::cocoa::SchemeTasks>();
    }
    return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    const bool present = self.webView != nil;
    auto respond =
        std::make_shared<vantoro::SchemeResponder>(_tasks->responder(_tasks->start(urlSchemeTask, webView), urlSchemeTask));
    vantoro::cocoa::Poster post = _post;
    NSURLRequest* request = [urlSchemeTask request];
    vantoro::handle_ipc_request(
        ipc_request_head(request), [request] { return ipc_body(request); }, present ? &_target : nullptr,
        _bridge->dispatcher(), [respond, post](vantoro::IpcAnswer answer) {
            // The dispatcher may answer from any thread; WebKit is answered from the main one.
            auto shared = std::make_shared<vantoro::IpcAnswer>(std::move(answer));
            post([respond, shared]() { std::move(*respond)(vantoro::scheme_answer(std::move(*shared))); });
        });
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    (void)webView;
    _tasks->stop(urlSchemeTask);
}

@end
