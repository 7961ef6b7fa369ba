// Start and stop notices arrive on the main thread; the worker that served a request
// answers its task itself, through the scheme's task record.
#import "shell/cocoa/cocoa_app_scheme.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/scheme/app_scheme.h"
#include "shell/scheme/app_scheme_handler.h"
#include "shell/cocoa/cocoa_scheme_answer.h"
#include "shell/cocoa/cocoa_strings.h"
#include "shell/app/shell.h"

namespace {

using vantoro::cocoa::std_string;

vantoro::HeaderList header_list(NSDictionary<NSString*, NSString*>* fields) {
    vantoro::HeaderList out;
    for (NSString* name in fields) out.add(std_string(name), std_string(fields[name]));
    return out;
}

std::vector<std::uint8_t> body_bytes(NSData* body) {
    if (!body) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(body.bytes);
    return std::vector<std::uint8_t>(bytes, bytes + body.length);
}

}  // namespace

@implementation VantoroAppSchemeHandler {
    std::unique_ptr<vantoro::AppSchemeHandler> _handler;
    std::shared_ptr<vantoro::cocoa::SchemeTasks> _tasks;
}

- (instancetype)initWithContext:(const vantoro::Context&)context startOrigin:(std::string)origin {
    if ((self = [super init])) {
        _handler = std::make_unique<vantoro::AppSchemeHandler>(context.assets, std::move(origin), vantoro::kAppScheme);
        _tasks = std::make_shared<vantoro::cocoa::SchemeTasks>();
    }
    return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    NSURLRequest* request = [urlSchemeTask request];
    auto record = vantoro::make_scheme_request(std_string([[request URL] absoluteString]),
                                               std_string([request HTTPMethod]),
                                               header_list([request allHTTPHeaderFields]), body_bytes([request HTTPBody]));
    vantoro::SchemeResponder respond = _tasks->responder(_tasks->start(urlSchemeTask, webView), urlSchemeTask);
    if (!record) return std::move(respond)(vantoro::unrepresentable_request_answer());
    auto shared = std::make_shared<vantoro::SchemeResponder>(std::move(respond));
    _handler->handle(std::move(*record), vantoro::Responder([shared](vantoro::SchemeResponse response) {
                         std::move(*shared)(vantoro::scheme_answer(std::move(response)));
                     }));
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    (void)webView;
    _tasks->stop(urlSchemeTask);
}

- (void)webViewGone:(WKWebView*)webView {
    _tasks->view_gone(webView);
}

@end
