#pragma once
// The main window's web view: its configuration (data store, scheme handlers, message
// handler, start-up scripts, preferences) and the view itself.
#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/script_batch.h"
#include "shell/appearance.h"
#import "shell/cocoa/cocoa_delay_port.h"
#include "shell/crash_reload.h"
#include "shell/early_scripts.h"
#include "shell/shell_event.h"
#include "shell/window_geometry.h"

namespace vantoro::cocoa {

// The shell's side of one web view, owned by its window record; the view points at it
// until the window is torn down.
struct WebViewHooks {
    std::string window_label;
    // Hands a shell event to the window on a later turn of the loop.
    std::function<void(const ShellEvent&)> emit;
    // Scripts the shell evaluates; held until the first navigation commits.
    EarlyScriptQueue scripts;
    // Bridge answers of one loop turn, handed to scripts together; those for a document
    // that has gone are dropped.
    PageAnswers answers;
    AppearanceTracker appearance;
    // Reloads after the content process ends; declared after its port, which it cancels.
    CocoaDelayPort delays;
    std::unique_ptr<CrashReloader> crashes;

    explicit WebViewHooks(EarlyScriptQueue::Runner run) : scripts(std::move(run)) {}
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

WKWebViewConfiguration* make_webview_configuration(const WebViewParts& parts);

}  // namespace vantoro::cocoa

@interface VantoroWebView : WKWebView
@property(nonatomic) vantoro::cocoa::WebViewHooks* hooks;  // not owned; null once torn down
@property(nonatomic) BOOL dragDropEnabled;
@property(nonatomic) BOOL acceptsFirstMouseClick;
// Applies the plan's view settings and starts tracking the effective appearance.
- (void)applyPlan:(const vantoro::WindowPlan&)plan;
@end
