#import "shell/cocoa/cocoa_bridge.h"

#include <memory>
#include <optional>
#include <mutex>

#include "bridge/ipc_request.h"
#include "bridge/message_endpoint.h"
#include "bridge/scripts.h"
#include "shell/cocoa/cocoa_scheme_answer.h"
#include "shell/cocoa/cocoa_strings.h"
#include "support/url.h"

namespace {

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

// Runs a script in the page of a web view, on the main thread, unless the page is gone.
// Answers are queued on the main thread; the first of a turn posts the flush, which runs
// after the rest of that turn, so answers finishing together go as one evaluation.
// Scripts for a document that has gone by then are dropped.
void evaluate_later(const vantoro::cocoa::Poster& post, __weak VantoroWebView* weak,
                    vantoro::PageAnswers::Document document, std::string script) {
    post([post, weak, document, script = std::move(script)]() mutable {
        VantoroWebView* view = weak;
        if (!view || !view.hooks ||
            view.hooks->answers.add(document, std::move(script)) != vantoro::PageAnswers::Added::First)
            return;
        post([weak]() {
            VantoroWebView* later = weak;
            if (!later || !later.hooks) return;
            for (const std::string& joined : later.hooks->answers.take()) later.hooks->scripts.evaluate(joined);
        });
    });
}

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

@implementation VantoroScriptMessageHandler {
    vantoro::Bridge* _bridge;
    vantoro::DispatchTarget _target;
    vantoro::cocoa::Poster _post;
}

- (instancetype)initWithBridge:(vantoro::Bridge*)bridge
                        target:(vantoro::DispatchTarget)target
                          post:(vantoro::cocoa::Poster)post {
    if ((self = [super init])) {
        _bridge = bridge;
        _target = std::move(target);
        _post = std::move(post);
    }
    return self;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message {
    (void)userContentController;
    VantoroWebView* view = self.webView;
    if (!view || !view.hooks) return;
    WKFrameInfo* frame = [message frameInfo];
    const vantoro::PostingFrame from = [frame isMainFrame] ? vantoro::PostingFrame::Main : vantoro::PostingFrame::Subframe;
    if (!vantoro::accept_post(from)) return;
    __weak VantoroWebView* weak = view;
    vantoro::cocoa::Poster post = _post;
    const vantoro::PageAnswers::Document document = view.hooks->answers.document();
    auto evaluate = [post, weak, document](std::string script) { evaluate_later(post, weak, document, std::move(script)); };
    const std::string frame_url = std_string([[[frame request] URL] absoluteString]);
    // Anything but a string cannot be the endpoint's JSON; it fails to parse like bad text.
    id body = [message body];
    NSString* string = [body isKindOfClass:[NSString class]] ? body : nil;
    // Each UTF-16 code unit is at least one byte of UTF-8: too long before it is converted.
    if (string && !vantoro::posted_message_may_fit(string.length)) {
        vantoro::dispatch_posted_message(vantoro::posted_message_too_long(), frame_url, _target, _bridge->dispatcher(),
                                         std::move(evaluate), from);
        return;
    }
    vantoro::handle_posted_message(string ? std_string(string) : std::string(), frame_url, _target,
                                   _bridge->dispatcher(), std::move(evaluate), from);
}

@end

namespace vantoro::cocoa {

std::vector<std::string> bridge_startup_scripts(const Shell& shell, const std::string& window_label,
                                                const std::string& webview_label) {
    StartupScriptInputs inputs;
    inputs.transport_script = shell.transport_script;
    inputs.window_label = window_label;
    inputs.webview_label = webview_label;
    inputs.pattern = shell.context.pattern.empty() ? std::string_view("brownfield")
                                                   : std::string_view(shell.context.pattern);
    inputs.freeze_prototype = shell.context.config.app.security.freeze_prototype;
    return render_startup_scripts(inputs);
}

void emit_shell_event(Bridge& bridge, VantoroWebView* webView, const std::string& webview_label,
                      const ShellEvent& event) {
    std::optional<std::string> script = bridge.events().emit_event(webview_label, event.name, event.payload);
    if (script && webView.hooks) webView.hooks->scripts.evaluate(*script);
}

}  // namespace vantoro::cocoa
