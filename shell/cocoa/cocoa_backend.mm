// The Backend and Platform of macOS (shell/backend/backend_contract.h): the shared
// application and its delegate, the run-loop hooks, and the main window with its web view.
// Every decision comes from the core; the run-loop hooks open and close each batch of
// native events, so the handlers below only report.
#import "shell/cocoa/cocoa_backend.h"

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <map>
#include <memory>

#include "bridge/bridge.h"
#include "shell/scheme/app_scheme.h"
#include "shell/window/appearance.h"
#include "shell/macos/bottom_left_coordinates.h"
#import "shell/cocoa/cocoa_app_delegate.h"
#import "shell/cocoa/cocoa_ipc_scheme.h"
#import "shell/cocoa/cocoa_script_messages.h"
#import "shell/cocoa/cocoa_menu.h"
#import "shell/cocoa/cocoa_navigation.h"
#import "shell/cocoa/cocoa_run_loop.h"
#import "shell/cocoa/cocoa_app_scheme.h"
#import "shell/cocoa/cocoa_downloads.h"
#include "shell/webview/private_download_folders.h"
#import "shell/cocoa/cocoa_ui.h"
#import "shell/cocoa/cocoa_webview.h"
#import "shell/cocoa/cocoa_window_delegate.h"
#include "shell/cocoa/cocoa_strings.h"
#include "shell/webview/page_scripts.h"

namespace vantoro::cocoa {

namespace {

NSRect ns_rect(const Rect& r) { return NSMakeRect(r.x, r.y, r.width, r.height); }

// The window from the plan's final numbers: frame, title, limits on the content, buttons,
// one Space, no title-bar separator.
NSWindow* make_native_window(const WindowPlan& plan) {
    const NSRect content = plan.content_rect_bottom_left ? ns_rect(*plan.content_rect_bottom_left)
                                                         : NSMakeRect(0, 0, plan.width, plan.height);
    NSWindow* window = [[NSWindow alloc] initWithContentRect:content
                                                   styleMask:static_cast<NSWindowStyleMask>(plan.style_mask)
                                                     backing:NSBackingStoreBuffered
                                                       defer:NO];
    if (!window) return nil;
    [window setReleasedWhenClosed:NO];
    [window setTitle:ns_string(plan.title)];
    [window setAcceptsMouseMovedEvents:YES];
    // The limits are on the content; the frame's follow from them.
    if (plan.min_width || plan.min_height) {
        const NSRect min = [window frameRectForContentRect:NSMakeRect(0, 0, plan.min_width.value_or(0),
                                                                      plan.min_height.value_or(0))];
        [window setMinSize:min.size];
    }
    if (plan.max_width || plan.max_height) {
        const NSRect max = [window frameRectForContentRect:NSMakeRect(0, 0, plan.max_width.value_or(CGFLOAT_MAX),
                                                                      plan.max_height.value_or(CGFLOAT_MAX))];
        [window setMaxSize:max.size];
    }
    if (!plan.maximizable) [[window standardWindowButton:NSWindowZoomButton] setEnabled:NO];
    [window setCollectionBehavior:[window collectionBehavior] & ~NSWindowCollectionBehaviorCanJoinAllSpaces];
    if ([window respondsToSelector:@selector(setTitlebarSeparatorStyle:)])
        [window setTitlebarSeparatorStyle:NSTitlebarSeparatorStyleNone];
    return window;
}

// A window's theme is the whole application's appearance.
void apply_appearance(const std::optional<Theme>& theme) {
    if (theme)
        [[NSApplication sharedApplication]
            setAppearance:[NSAppearance appearanceNamed:*theme == Theme::Dark ? NSAppearanceNameDarkAqua
                                                                              : NSAppearanceNameAqua]];
}

void show_window(NSWindow* window, const WindowPlan& plan) {
    if (plan.visible && plan.focus)
        [window makeKeyAndOrderFront:nil];
    else if (plan.visible)
        [window orderFront:nil];
}

}  // namespace

struct CocoaBackend::Impl final : AppEvents, WindowEvents {
    struct Window {
        WindowId id = 0;
        NSWindow* window = nil;
        VantoroWindowDelegate* delegate = nil;
        VantoroWebView* webview = nil;
        VantoroAppSchemeHandler* app_scheme = nil;
        VantoroNavigationDelegate* navigation = nil;
        VantoroUIDelegate* ui = nil;
        std::shared_ptr<WebViewRecord> record;
    };

    CocoaBackend& backend;
    Shell* shell = nullptr;
    VantoroAppDelegate* delegate = nil;
    std::unique_ptr<RunLoopHooks> loop;
    std::map<WindowId, std::unique_ptr<Window>> windows;
    WindowId next_id = 1;
    std::optional<Error> run_error;

    explicit Impl(CocoaBackend& b) : backend(b) {}

    // ---- application events ----
    void launched() override {
        if (Result<void> ready = shell->lifecycle->ready(); !ready) {
            // Caught by the loop: stop at once, and the entry point reports after run returns.
            run_error = ready.error();
            backend.stop_loop();
        }
    }
    bool reopen(bool has_visible_windows) override {
        return shell->lifecycle->reopen(has_visible_windows);
    }
    void opened_urls(std::vector<std::string> urls) override {
        shell->lifecycle->opened_urls(std::move(urls));
    }
    // Termination: the exit event, then the system ends the process (exit(), with the web
    // views still up and the main loop no longer turning); no close request first.
    void terminating() override {
        shell->lifecycle->exit();
        end_process_work();
    }

    // ---- window events ----
    void close_requested(WindowId id) override {
        shell->lifecycle->close_requested(id);
    }
    void will_close(WindowId id) override {
        auto it = windows.find(id);
        if (it == windows.end()) return;
        tear_down(*it->second);
        shell->lifecycle->destroyed(id);
        // AppKit is still inside -close: the record goes on a later turn of the loop.
        std::shared_ptr<std::unique_ptr<Window>> doomed =
            std::make_shared<std::unique_ptr<Window>>(std::move(it->second));
        windows.erase(it);
        if (loop) loop->poster()([doomed]() { doomed->reset(); });
    }

    // The web view lives exactly as long as its window; nothing it holds may call back.
    void tear_down(Window& w) {
        [w.delegate detach];
        if (w.record) w.record->detach();  // nothing reaches a view that is going, a reload included
        if (w.webview) {
            [w.app_scheme webViewGone:w.webview];
            [[[w.webview configuration] userContentController]
                removeScriptMessageHandlerForName:kVantoroMessageHandlerName];
            [w.webview setNavigationDelegate:nil];
            [w.webview setUIDelegate:nil];
            [w.webview stopLoading];
            w.webview.record = nullptr;
            [w.webview removeFromSuperview];
        }
    }
};

CocoaBackend::CocoaBackend() : impl_(std::make_unique<Impl>(*this)) {}

CocoaBackend::~CocoaBackend() = default;

Result<void> CocoaBackend::construct(Shell& shell) {
    if (![NSThread isMainThread]) return make_error("the event loop must be created on the main thread");
    impl_->shell = &shell;
    NSApplication* app = [NSApplication sharedApplication];
    impl_->delegate = [[VantoroAppDelegate alloc] initWithEvents:impl_.get()];
    [app setDelegate:impl_->delegate];
    Lifecycle* lifecycle = shell.lifecycle;
    impl_->loop = std::make_unique<RunLoopHooks>([lifecycle] { lifecycle->begin_event(); },
                                                 [lifecycle] { lifecycle->events_cleared(); });
    impl_->delegate.activateIgnoringOtherApps = YES;


    return install_menu(shell);
}

// On a thread of its own, which has no autorelease pool of the run loop's.
void CocoaBackend::remove_left_downloads(const std::atomic<bool>& stop) {
    std::optional<std::string> folder;
    @autoreleasepool {
        folder = cocoa::user_download_folder();
    }
    vantoro::remove_left_downloads(std::move(folder), stop);
}

Result<int> CocoaBackend::run(Shell& shell) {
    [[NSApplication sharedApplication] run];
    shell.lifecycle->exit();
    end_process_work();
    for (auto& [id, w] : impl_->windows) impl_->tear_down(*w);
    impl_->windows.clear();
    impl_->loop.reset();
    if (impl_->run_error) return *impl_->run_error;
    return shell.lifecycle->exit_code().value_or(0);
}

// stop: only takes effect once an event arrives, so one is posted at once.
void CocoaBackend::stop_loop() {
    NSApplication* app = [NSApplication sharedApplication];
    [app stop:nil];
    NSEvent* wake = [NSEvent otherEventWithType:NSEventTypeApplicationDefined
                                       location:NSZeroPoint
                                  modifierFlags:0
                                      timestamp:0
                                   windowNumber:0
                                        context:nil
                                        subtype:0
                                          data1:0
                                          data2:0];
    if (wake) [app postEvent:wake atStart:YES];  // nil only for arguments AppKit refuses
}

std::optional<MonitorInfo> CocoaBackend::primary_monitor() {
    // The first screen holds the menu bar.
    NSScreen* screen = [[NSScreen screens] firstObject];
    if (!screen) return std::nullopt;
    const NSRect frame = [screen frame];
    const NSRect visible = [screen visibleFrame];
    return monitor_from_screen(Rect{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height},
                               Rect{visible.origin.x, visible.origin.y, visible.size.width, visible.size.height},
                               [screen backingScaleFactor]);
}

Result<WindowId> CocoaBackend::create_window(const WindowPlan& plan) {
    if (![NSThread isMainThread]) return make_error("windows can only be created on the main thread");
    Impl& impl = *impl_;
    Shell& shell = *impl.shell;

    auto w = std::make_unique<Impl::Window>();
    w->id = impl.next_id++;

    NSWindow* window = make_native_window(plan);
    if (!window) return make_error("the native window could not be created");
    w->window = window;
    apply_appearance(plan.theme);
    w->delegate = [[VantoroWindowDelegate alloc] initWithEvents:&impl window:w->id];
    [window setDelegate:w->delegate];
    show_window(window, plan);

    // The web view: scheme handlers, bridge and scripts go into the configuration before
    // the view exists, so they are there for its first request.
    Poster post = impl.loop->poster();
    w->record = std::make_shared<WebViewRecord>(shell, plan, post);
    VantoroIpcSchemeHandler* ipc = [[VantoroIpcSchemeHandler alloc] initWithRecord:w->record post:post];
    VantoroScriptMessageHandler* messages = [[VantoroScriptMessageHandler alloc] initWithRecord:w->record];
    w->app_scheme = [[VantoroAppSchemeHandler alloc]
        initWithContext:shell.context
            startOrigin:start_origin_for_window(shell.context, plan.label)];
    WebViewParts parts;
    parts.app_scheme = w->app_scheme;
    parts.app_scheme_name = ns_string(kAppScheme);
    parts.ipc_scheme = ipc;
    parts.ipc_scheme_name = ns_string(kIpcScheme);
    parts.messages = messages;
    parts.message_handler_name = kVantoroMessageHandlerName;
    parts.scripts = page_startup_scripts(shell, plan);
    WKWebViewConfiguration* configuration = make_webview_configuration(parts, plan.webview);

    NSView* container = [[NSView alloc] initWithFrame:NSMakeRect(0, 0, plan.width, plan.height)];
    VantoroWebView* webview = [[VantoroWebView alloc] initWithFrame:[container bounds] configuration:configuration];
    if (!webview) return make_error("the web view could not be created");
    w->webview = webview;
    w->record->attach(webview);
    webview.record = w->record.get();
    [webview applyPlan:plan];

    w->navigation = [VantoroNavigationDelegate new];
    w->ui = [VantoroUIDelegate new];
    [webview setNavigationDelegate:w->navigation];
    [webview setUIDelegate:w->ui];

    [container addSubview:webview];
    [window setContentView:container];
    [window makeFirstResponder:webview];
    NSApplication* app = [NSApplication sharedApplication];
    if (@available(macOS 14.0, *)) {
        [app activate];
    } else {
        [app activateIgnoringOtherApps:YES];
    }

    NSURL* url = [NSURL URLWithString:ns_string(plan.url)];
    if (!url) return make_error("the start URL " + plan.url + " is not a URL");
    [webview loadRequest:[NSURLRequest requestWithURL:url]];

    const WindowId id = w->id;
    impl.windows[id] = std::move(w);
    return id;
}

// -close skips windowShouldClose:, and its windowWillClose: reports the destroyed event.
void CocoaBackend::destroy_window(WindowId id) {
    auto it = impl_->windows.find(id);
    if (it == impl_->windows.end() || !it->second->window) return;
    [it->second->window close];
}

void CocoaBackend::end_page_processes(WindowId id) {
    auto it = impl_->windows.find(id);
    if (it != impl_->windows.end() && it->second->record) it->second->record->controller().end_content_process();
}

}  // namespace vantoro::cocoa
