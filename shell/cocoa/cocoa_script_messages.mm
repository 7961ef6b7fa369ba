// Translates posted script messages into the web view controller's message calls.
#import "shell/cocoa/cocoa_script_messages.h"

#include <string>

#include "bridge/message_endpoint.h"
#include "shell/cocoa/cocoa_strings.h"

using vantoro::cocoa::std_string;

@implementation VantoroScriptMessageHandler {
    std::shared_ptr<vantoro::cocoa::WebViewRecord> _record;
}

- (instancetype)initWithRecord:(std::shared_ptr<vantoro::cocoa::WebViewRecord>)record {
    if ((self = [super init])) _record = std::move(record);
    return self;
}

- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message {
    (void)userContentController;
    if (!_record->view()) return;  // the page is going
    vantoro::WebViewController& controller = _record->controller();
    WKFrameInfo* frame = [message frameInfo];
    const vantoro::PostingFrame from = [frame isMainFrame] ? vantoro::PostingFrame::Main : vantoro::PostingFrame::Subframe;
    if (!vantoro::accept_post(from)) return;
    std::string frame_url = std_string([[[frame request] URL] absoluteString]);
    // Anything but a string cannot be the endpoint's JSON; it fails to parse like bad text.
    id body = [message body];
    NSString* string = [body isKindOfClass:[NSString class]] ? body : nil;
    // Each UTF-16 code unit is at least one byte of UTF-8: too long before it is converted.
    if (string && !vantoro::posted_message_may_fit(string.length)) {
        controller.message_posted(from, std::move(frame_url), controller.document(), 0,
                                  [] { return vantoro::posted_message_too_long(); });
        return;
    }
    auto text = std::make_shared<std::string>(string ? std_string(string) : std::string());
    controller.message_posted(from, std::move(frame_url), controller.document(), text->size(),
                              [text] { return vantoro::parse_posted_call(*text); });
}

@end
