// Translates the navigation delegate's calls into the web view controller's decisions.
#import "shell/cocoa/cocoa_navigation.h"

#import "shell/cocoa/cocoa_downloads.h"
#import "shell/cocoa/cocoa_webview.h"
#include "shell/cocoa/cocoa_strings.h"
#include "shell/webview/webview_controller.h"

using vantoro::cocoa::std_string;

namespace {
// The controller of one of the shell's web views; null once it is torn down.
vantoro::WebViewController* controller_of(WKWebView* webView) {
    if (![webView isKindOfClass:[VantoroWebView class]]) return nullptr;
    vantoro::cocoa::WebViewRecord* record = static_cast<VantoroWebView*>(webView).record;
    return record ? &record->controller() : nullptr;
}
}  // namespace

@implementation VantoroNavigationDelegate {
    id _downloads;  // VantoroDownloadDelegate where downloads exist
}

- (instancetype)init {
    if ((self = [super init])) {
        if (@available(macOS 11.3, *)) _downloads = [VantoroDownloadDelegate new];
    }
    return self;
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
    vantoro::WebViewController* controller = controller_of(webView);
    if (!controller) {
        decisionHandler(WKNavigationActionPolicyCancel);
        return;
    }
    bool marked = false;
    bool downloads = false;
    if (@available(macOS 11.3, *)) {
        marked = [navigationAction shouldPerformDownload];
        downloads = _downloads != nil;
    }
    const std::string url = std_string([[[navigationAction request] URL] absoluteString]);
    switch (controller->navigation_action(url, marked, downloads)) {
        case vantoro::NavigationDecision::Allow: decisionHandler(WKNavigationActionPolicyAllow); return;
        case vantoro::NavigationDecision::Cancel: decisionHandler(WKNavigationActionPolicyCancel); return;
        case vantoro::NavigationDecision::Download:
            if (@available(macOS 11.3, *)) {
                decisionHandler(WKNavigationActionPolicyDownload);
            } else {
                decisionHandler(WKNavigationActionPolicyCancel);
            }
            return;
    }
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
    vantoro::WebViewController* controller = controller_of(webView);
    if (!controller) {
        decisionHandler(WKNavigationResponsePolicyCancel);
        return;
    }
    switch (controller->response([navigationResponse canShowMIMEType])) {
        case vantoro::NavigationDecision::Allow: decisionHandler(WKNavigationResponsePolicyAllow); return;
        case vantoro::NavigationDecision::Cancel: decisionHandler(WKNavigationResponsePolicyCancel); return;
        case vantoro::NavigationDecision::Download:
            // Before 11.3 the platform has no download policy; the response is not shown.
            if (@available(macOS 11.3, *)) {
                decisionHandler(WKNavigationResponsePolicyDownload);
            } else {
                decisionHandler(WKNavigationResponsePolicyCancel);
            }
            return;
    }
}

- (void)webView:(WKWebView*)webView
    navigationAction:(WKNavigationAction*)navigationAction
    didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
    (void)webView;
    (void)navigationAction;
    [download setDelegate:_downloads];
}

- (void)webView:(WKWebView*)webView
    navigationResponse:(WKNavigationResponse*)navigationResponse
     didBecomeDownload:(WKDownload*)download API_AVAILABLE(macos(11.3)) {
    (void)webView;
    (void)navigationResponse;
    [download setDelegate:_downloads];
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
    (void)navigation;
    // The view draws its own background under the page: no colour to set.
    if (vantoro::WebViewController* controller = controller_of(webView))
        (void)controller->document_committed(std_string([[webView URL] absoluteString]));
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
    (void)navigation;
    if (vantoro::WebViewController* controller = controller_of(webView))
        controller->load_finished(std_string([[webView URL] absoluteString]));
}

// Failed loads are not handled: no report, no retry, no substitute page.

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
    if (vantoro::WebViewController* controller = controller_of(webView)) controller->content_process_ended();
}

@end
