// Start and stop notices arrive on the main thread; the worker that served a request
// calls the task itself, checking before each of the three calls that the request is
// still live. A stop can still land between a check and its call, as the task hands the
// call over to the main thread; WebKit then raises, and that answer is dropped as well.
#import "shell/cocoa/cocoa_scheme.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include "shell/app_scheme.h"
#include "shell/app_scheme_handler.h"
#include "shell/cocoa/cocoa_strings.h"
#include "shell/live_requests.h"
#include "shell/shell.h"

namespace {

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

// Shared with the jobs, so an answer arriving after the handler is gone finds sound state.
struct SchemeState {
    vantoro::LiveRequests live;
    std::mutex mutex;  // guards tasks
    std::unordered_map<const void*, vantoro::LiveRequests::Id> tasks;
};

// The three calls that answer one task, made on the calling thread.
class TaskTarget final : public vantoro::DeliveryTarget {
public:
    TaskTarget(id<WKURLSchemeTask> task, NSURL* url, bool& failed) : task_(task), url_(url), failed_(failed) {}

    void send_response(std::uint16_t status, const vantoro::HeaderList& headers) override {
        NSMutableDictionary<NSString*, NSString*>* fields = [NSMutableDictionary dictionary];
        for (const auto& [name, value] : headers) fields[ns_string(name)] = ns_string(value);
        NSHTTPURLResponse* response =
            [[NSHTTPURLResponse alloc] initWithURL:url_
                                        statusCode:status
                                       HTTPVersion:ns_string(vantoro::kHttpVersion)
                                      headerFields:fields];
        call(^{
          [task_ didReceiveResponse:response];
        });
    }
    void send_data(std::span<const std::uint8_t> body) override {
        NSData* data = [NSData dataWithBytes:body.data() length:body.size()];
        call(^{
          [task_ didReceiveData:data];
        });
    }
    void finish() override {
        call(^{
          [task_ didFinish];
        });
    }

private:
    void call(void (^body)(void)) {
        if (failed_) return;
        @try {
            body();
        } @catch (NSException* stopped) {
            (void)stopped;
            failed_ = true;
        }
    }

    id<WKURLSchemeTask> task_;
    NSURL* url_;  // read on the main thread at the start notice
    bool& failed_;
};

void answer(const std::shared_ptr<SchemeState>& state, vantoro::LiveRequests::Id request, id<WKURLSchemeTask> task,
            NSURL* url, const vantoro::SchemeResponse& response, const vantoro::HeaderList* headers) {
    bool failed = false;
    TaskTarget target(task, url, failed);
    if (headers)
        vantoro::deliver(state->live, request, response, *headers, target);
    else
        vantoro::deliver(state->live, request, response, target);
    if (failed) state->live.stop(request);
    std::lock_guard<std::mutex> lock(state->mutex);
    auto it = state->tasks.find((__bridge const void*)task);
    if (it != state->tasks.end() && it->second == request) state->tasks.erase(it);
}

vantoro::HeaderList header_list(NSDictionary<NSString*, NSString*>* fields) {
    vantoro::HeaderList out;
    for (NSString* name in fields) out.emplace_back(std_string(name), std_string(fields[name]));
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
    std::shared_ptr<SchemeState> _state;
}

- (instancetype)initWithContext:(const vantoro::Context&)context startOrigin:(std::string)origin {
    if ((self = [super init])) {
        _handler = std::make_unique<vantoro::AppSchemeHandler>(context.assets, std::move(origin), vantoro::kAppScheme);
        _state = std::make_shared<SchemeState>();
    }
    return self;
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    NSURLRequest* request = [urlSchemeTask request];
    auto record = vantoro::make_scheme_request(std_string([[request URL] absoluteString]),
                                               std_string([request HTTPMethod]),
                                               header_list([request allHTTPHeaderFields]), body_bytes([request HTTPBody]));
    const vantoro::LiveRequests::Id request_id =
        _state->live.start(reinterpret_cast<vantoro::LiveRequests::ViewId>((__bridge const void*)webView));
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->tasks[(__bridge const void*)urlSchemeTask] = request_id;
    }
    if (!record) {
        const vantoro::HeaderList none;
        answer(_state, request_id, urlSchemeTask, [request URL], vantoro::unrepresentable_request_response(), &none);
        return;
    }
    std::shared_ptr<SchemeState> state = _state;
    id<WKURLSchemeTask> task = urlSchemeTask;
    NSURL* url = [request URL];
    _handler->handle(std::move(*record), vantoro::Responder([state, request_id, task, url](vantoro::SchemeResponse response) {
                         answer(state, request_id, task, url, response, nullptr);
                     }));
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask {
    (void)webView;
    std::lock_guard<std::mutex> lock(_state->mutex);
    auto it = _state->tasks.find((__bridge const void*)urlSchemeTask);
    if (it == _state->tasks.end()) return;
    _state->live.stop(it->second);
    _state->tasks.erase(it);
}

- (void)webViewGone:(WKWebView*)webView {
    _state->live.view_gone(reinterpret_cast<vantoro::LiveRequests::ViewId>((__bridge const void*)webView));
}

@end
