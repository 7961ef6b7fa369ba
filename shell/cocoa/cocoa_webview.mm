// Translates the web view's WebViewSettings into a WKWebViewConfiguration, and the controller's port calls into
// WKWebView calls.
#import "shell/cocoa/cocoa_webview.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#import "shell/cocoa/cocoa_page_scripts.h"
#include "shell/cocoa/cocoa_strings.h"
#include "shell/macos/unpublished_setting.h"

namespace vantoro::cocoa {

WebViewRecord::WebViewRecord(Shell& shell, const WindowPlan& plan, Poster post)
    : post_(post),
      controller_(std::make_unique<WebViewController>(
          *this, WebViewController::Setup{*shell.bridge, {plan.label, plan.webview_label}, plan.theme, std::move(post)})) {}

WebViewRecord::~WebViewRecord() { controller_.reset(); }

void WebViewRecord::attach(VantoroWebView* view) { view_ = view; }

void WebViewRecord::detach() { view_ = nil; }

void WebViewRecord::evaluate(const std::string& script) {
    [view_ evaluateJavaScript:ns_string(script) completionHandler:nil];
}

void WebViewRecord::reload() { [view_ reload]; }

void WebViewRecord::probe(std::function<void()> answered) {
    [view_ evaluateJavaScript:@"0"
            completionHandler:^(id, NSError* error) {
              if (!error) answered();
            }];
}

namespace {
// The one place that sets a WebKit setting by key: only when WebKit has its setter, as
// key-value coding throws NSUndefinedKeyException on a key it lacks, here while the
// window is being made.
void turn_on_unpublished(NSObject* object, const char* key) {
    if ([object respondsToSelector:NSSelectorFromString(ns_string(setter_for_key(key)))]) {
        [object setValue:@YES forKey:ns_string(key)];
    } else {
        std::fprintf(stderr, "%s\n", skipped_setting_report(key).c_str());
    }
}
}  // namespace

WKWebViewConfiguration* make_webview_configuration(const WebViewParts& parts, const WebViewSettings& settings) {
    WKWebViewConfiguration* configuration = [WKWebViewConfiguration new];
    [configuration setWebsiteDataStore:settings.persistent_data ? [WKWebsiteDataStore defaultDataStore]
                                                                : [WKWebsiteDataStore nonPersistentDataStore]];
    if (parts.app_scheme) [configuration setURLSchemeHandler:parts.app_scheme forURLScheme:parts.app_scheme_name];
    if (parts.ipc_scheme) [configuration setURLSchemeHandler:parts.ipc_scheme forURLScheme:parts.ipc_scheme_name];

    WKUserContentController* content = [configuration userContentController];
    if (parts.messages) [content addScriptMessageHandler:parts.messages name:parts.message_handler_name];
    install_page_scripts(content, parts.scripts);

    WKPreferences* preferences = [configuration preferences];
    if (settings.picture_in_picture)
        turn_on_unpublished(preferences, "allowsPictureInPictureMediaPlayback");  // public on iOS only
    [preferences setTabFocusesLinks:settings.tab_focuses_links];
    if (settings.element_full_screen) {
        if (@available(macOS 12.3, *)) {
            [preferences setElementFullscreenEnabled:YES];
        } else {
            turn_on_unpublished(preferences, "fullScreenEnabled");
        }
    }
    [[configuration defaultWebpagePreferences] setAllowsContentJavaScript:settings.javascript];
    [configuration setMediaTypesRequiringUserActionForPlayback:settings.autoplay_without_gesture
                                                                   ? WKAudiovisualMediaTypeNone
                                                                   : WKAudiovisualMediaTypeAll];
    // Developer extras: WebKit opens no inspector in a shipped application unless asked,
    // and this program never asks; the cookie file is the default store's own.
    return configuration;
}

}  // namespace vantoro::cocoa

@implementation VantoroWebView

- (void)applyPlan:(const vantoro::WindowPlan&)plan {
    self.dragDropEnabled = plan.drag_drop_enabled;
    self.acceptsFirstMouseClick = plan.accept_first_mouse;
    [self setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [self setAllowsBackForwardNavigationGestures:plan.webview.back_forward_gestures];
    [self setAllowsLinkPreview:plan.webview.link_preview];
    [self noteAppearance];
}

// A click on an inactive window only activates it unless the plan says otherwise.
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
    (void)event;
    return self.acceptsFirstMouseClick;
}

// Key equivalents go to the page first under the core's turn (PageKeyTurns): WebKit
// claims the key, and re-sends the same event here if its page leaves it alone.
- (BOOL)performKeyEquivalent:(NSEvent*)event {
    vantoro::cocoa::WebViewRecord* record = self.record;
    // Every key equivalent of the menu has Command; WebKit sends keys to the page only
    // while it is the first responder.
    if (!record || [[self window] firstResponder] != self || !([event modifierFlags] & NSEventModifierFlagCommand))
        return [super performKeyEquivalent:event];
    const std::uint64_t stamp = std::bit_cast<std::uint64_t>([event timestamp]);
    vantoro::WebViewController& controller = record->controller();
    if (controller.key_handed_back(stamp)) return YES;
    NSEvent* pressed = event;
    const vantoro::KeyRoute route = controller.key_equivalent(
        stamp, [pressed] { [[[NSApplication sharedApplication] mainMenu] performKeyEquivalent:pressed]; });
    if (route == vantoro::KeyRoute::Handled || [super performKeyEquivalent:event]) return YES;
    // WebKit did not take it: handed back at once.
    controller.key_handed_back(stamp);
    return YES;
}

- (void)noteAppearance {
    if (!self.record) return;
    NSAppearanceName best = [[self effectiveAppearance]
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    self.record->controller().appearance_changed([best isEqualToString:NSAppearanceNameDarkAqua]);
}

- (void)viewDidChangeEffectiveAppearance {
    [super viewDidChangeEffectiveAppearance];
    [self noteAppearance];
}

@end
