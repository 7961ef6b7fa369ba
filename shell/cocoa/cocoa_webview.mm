#import "shell/cocoa/cocoa_webview.h"

#include "shell/cocoa/cocoa_strings.h"

namespace vantoro::cocoa {

WKWebViewConfiguration* make_webview_configuration(const WebViewParts& parts) {
    WKWebViewConfiguration* configuration = [WKWebViewConfiguration new];
    // Cookies, local storage and caches survive restarts.
    [configuration setWebsiteDataStore:[WKWebsiteDataStore defaultDataStore]];
    if (parts.app_scheme) [configuration setURLSchemeHandler:parts.app_scheme forURLScheme:parts.app_scheme_name];
    if (parts.ipc_scheme) [configuration setURLSchemeHandler:parts.ipc_scheme forURLScheme:parts.ipc_scheme_name];

    WKUserContentController* content = [configuration userContentController];
    if (parts.messages) [content addScriptMessageHandler:parts.messages name:parts.message_handler_name];
    for (const std::string& source : parts.scripts) {
        WKUserScript* script = [[WKUserScript alloc] initWithSource:ns_string(source)
                                                      injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                                   forMainFrameOnly:YES];
        [content addUserScript:script];
    }

    WKPreferences* preferences = [configuration preferences];
    [preferences setValue:@YES forKey:@"allowsPictureInPictureMediaPlayback"];
    [preferences setValue:@YES forKey:@"tabFocusesLinks"];
    if (@available(macOS 12.3, *)) {
        [preferences setElementFullscreenEnabled:YES];
    } else {
        [preferences setValue:@YES forKey:@"fullScreenEnabled"];
    }
    [configuration setMediaTypesRequiringUserActionForPlayback:WKAudiovisualMediaTypeNone];
    return configuration;
}

}  // namespace vantoro::cocoa

@implementation VantoroWebView

- (void)applyPlan:(const vantoro::WindowPlan&)plan {
    self.dragDropEnabled = plan.drag_drop_enabled;
    self.acceptsFirstMouseClick = plan.accept_first_mouse;
    [self setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [self setAllowsBackForwardNavigationGestures:NO];
    [self setAllowsLinkPreview:plan.allow_link_preview];
    [self noteAppearance];
}

// A click on an inactive window only activates it unless the plan says otherwise.
- (BOOL)acceptsFirstMouse:(NSEvent*)event {
    (void)event;
    return self.acceptsFirstMouseClick;
}

- (void)noteAppearance {
    if (!self.hooks) return;
    NSAppearanceName best = [[self effectiveAppearance]
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    const bool dark = [best isEqualToString:NSAppearanceNameDarkAqua];
    if (auto event = self.hooks->appearance.update(dark)) {
        if (self.hooks->emit) self.hooks->emit(*event);
    }
}

- (void)viewDidChangeEffectiveAppearance {
    [super viewDidChangeEffectiveAppearance];
    [self noteAppearance];
}

@end
