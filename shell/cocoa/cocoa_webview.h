#pragma once
// The main window's web view: its configuration (data store, scheme handlers, message
// handler, start-up scripts, preferences) and the view itself.
#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/app/shell.h"
#include "shell/backend/backend_contract.h"
#import "shell/cocoa/cocoa_delay_port.h"
#include "shell/cocoa/cocoa_run_loop.h"
#include "shell/window/window_geometry.h"

@class VantoroWebView;

namespace vantoro::cocoa {

// The one record of a web view: its core controller and the port the controller talks
// to. Owned with shared ownership by the window record and the two bridge handlers; it
// holds the view weakly, and once detached it reaches no view at all.
class WebViewRecord final : public WebViewPort {
public:
    WebViewRecord(Shell& shell, const WindowPlan& plan, Poster post);
    ~WebViewRecord() override;
    WebViewRecord(const WebViewRecord&) = delete;
    WebViewRecord& operator=(const WebViewRecord&) = delete;

    void attach(VantoroWebView* view);
    // The view is going: nothing more reaches it, a waiting reload included.
    void detach();
    VantoroWebView* view() const { return view_; }
    WebViewController& controller() { return *controller_; }

    void evaluate(const std::string& script) override;
    void reload() override;
    DelayPort& delays() override { return delays_; }
    void later(std::function<void()> job) override { post_(std::move(job)); }
    // WebKit offers no public signal that its content process stopped answering.
    bool process_unresponsive() override { return false; }
    void probe(std::function<void()> answered) override;
    // WebKit offers no public call that ends a content process: nothing to do here.
    void end_content_process() override {}

private:
    Poster post_;  // always a later turn of the run loop
    __weak VantoroWebView* view_ = nil;
    CocoaDelayPort delays_;
    std::unique_ptr<WebViewController> controller_;  // after its port: a waiting reload goes first
};

// What goes into a web view's configuration before the view exists.
struct WebViewParts {
    id<WKURLSchemeHandler> app_scheme;
    NSString* app_scheme_name;
    id<WKURLSchemeHandler> ipc_scheme;
    NSString* ipc_scheme_name;
    id<WKScriptMessageHandler> messages;
    NSString* message_handler_name;
    std::vector<std::string> scripts;  // document start, main frame only, in this order
};

WKWebViewConfiguration* make_webview_configuration(const WebViewParts& parts, const WebViewSettings& settings);

}  // namespace vantoro::cocoa

@interface VantoroWebView : WKWebView
@property(nonatomic) vantoro::cocoa::WebViewRecord* record;  // not owned; null once torn down
@property(nonatomic) BOOL dragDropEnabled;
@property(nonatomic) BOOL acceptsFirstMouseClick;
// Applies the plan's view settings and starts tracking the effective appearance.
- (void)applyPlan:(const vantoro::WindowPlan&)plan;
@end
