#import "shell/cocoa/cocoa_navigation_delegate.h"

#include <vector>

#import "shell/cocoa/cocoa_download_delegate.h"
#import "shell/cocoa/cocoa_webview.h"
#include "shell/cocoa/cocoa_strings.h"
#include "shell/navigation.h"

using vantoro::cocoa::std_string;

@implementation VantoroNavigationDelegate {
    vantoro::NavigationChain _navigation;
    std::vector<vantoro::PageLoadHook> _pageLoadHooks;  // none of the built-in groups watches loads
    id _downloads;                                      // VantoroDownloadDelegate where downloads exist
}

- (instancetype)init {
    if ((self = [super init])) {
        _navigation = vantoro::builtin_navigation_chain();
        if (@available(macOS 11.3, *)) _downloads = [VantoroDownloadDelegate new];
    }
    return self;
}

- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
    (void)webView;
    bool marked = false;
    bool downloads = false;
    if (@available(macOS 11.3, *)) {
        marked = [navigationAction shouldPerformDownload];
        downloads = _downloads != nil;
    }
    const std::string url = std_string([[[navigationAction request] URL] absoluteString]);
    switch (vantoro::decide_navigation_action(_navigation, url, marked, downloads)) {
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
    (void)webView;
    switch (vantoro::decide_response([navigationResponse canShowMIMEType])) {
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
    vantoro::report_page_load(_pageLoadHooks, vantoro::PageLoadEvent::Started,
                              std_string([[webView URL] absoluteString]));
    if ([webView isKindOfClass:[VantoroWebView class]]) {
        if (vantoro::cocoa::WebViewHooks* hooks = static_cast<VantoroWebView*>(webView).hooks) {
            hooks->scripts.navigation_committed();
            hooks->answers.document_changed();
        }
    }
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
    (void)navigation;
    vantoro::report_page_load(_pageLoadHooks, vantoro::PageLoadEvent::Finished,
                              std_string([[webView URL] absoluteString]));
}

// Failed loads are not handled: no report, no retry, no substitute page.

- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
    if (![webView isKindOfClass:[VantoroWebView class]]) return;
    vantoro::cocoa::WebViewHooks* hooks = static_cast<VantoroWebView*>(webView).hooks;
    if (hooks && hooks->crashes) hooks->crashes->content_process_ended();
}

@end
