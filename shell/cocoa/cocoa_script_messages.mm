#import "shell/cocoa/cocoa_script_messages.h"

#include <string>

#include "bridge/message_endpoint.h"
#include "shell/cocoa/cocoa_strings.h"

namespace {

using vantoro::cocoa::std_string;

// Runs a script in the page of a web view, on the main thread, unless the page is gone.
// Answers are queued on the main thread; the first of a turn posts the flush, which runs
// after the rest of that turn, so answers finishing together go as one evaluation.
// Scripts for a document that has gone by then are dropped.
void evaluate_later(const vantoro::cocoa::Poster& post, __weak VantoroWebView* weak,
                    vantoro::PageAnswers::Document document, vantoro::PageScript script) {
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

}  // namespace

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
    auto evaluate = [post, weak, document](vantoro::PageScript script) { evaluate_later(post, weak, document, std::move(script)); };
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
