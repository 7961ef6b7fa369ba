// The delegate answers none of the system's questions about termination or quitting after
// the last window closes: the system's defaults apply, and the shell's exit rule decides.
#import "shell/cocoa/cocoa_app_delegate.h"

#include <optional>

#include "shell/cocoa/cocoa_strings.h"
#include "shell/macos/user_activity.h"

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

namespace {
// The platform's constant is compared here; the core knows web browsing by its own name.
std::string activity_type(NSString* type) {
    if ([type isEqualToString:NSUserActivityTypeBrowsingWeb]) return std::string(vantoro::kBrowsingWebActivityType);
    return std_string(type);
}
}  // namespace

@implementation VantoroAppDelegate {
    vantoro::cocoa::AppEvents* _events;
}

- (instancetype)initWithEvents:(vantoro::cocoa::AppEvents*)events {
    if ((self = [super init])) {
        _events = events;
        _activationPolicy = NSApplicationActivationPolicyRegular;
        _dockIconVisible = YES;
        _activateIgnoringOtherApps = YES;
    }
    return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    (void)notification;
    NSApplication* app = [NSApplication sharedApplication];
    [app setActivationPolicy:self.activationPolicy];
    for (NSWindow* window in [app windows])
        if ([window isVisible]) [window makeKeyAndOrderFront:nil];
    [app activateIgnoringOtherApps:self.activateIgnoringOtherApps];
    if (!self.dockIconVisible) [app setActivationPolicy:NSApplicationActivationPolicyAccessory];
    _events->launched();
}

- (void)applicationWillTerminate:(NSNotification*)notification {
    (void)notification;
    _events->terminating();
}

- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls {
    (void)application;
    std::vector<std::string> out;
    for (NSURL* url in urls) out.push_back(std_string([url absoluteString]));
    _events->opened_urls(std::move(out));
}

- (BOOL)application:(NSApplication*)application willContinueUserActivityWithType:(NSString*)userActivityType {
    (void)application;
    return vantoro::accepts_user_activity(activity_type(userActivityType)) ? YES : NO;
}

- (BOOL)application:(NSApplication*)application
    continueUserActivity:(NSUserActivity*)userActivity
      restorationHandler:(void (^)(NSArray<id<NSUserActivityRestoring>>*))restorationHandler {
    (void)application;
    (void)restorationHandler;
    std::optional<std::string> page;
    if (NSURL* url = [userActivity webpageURL]) page = std_string([url absoluteString]);
    const std::optional<std::string> opened =
        vantoro::continued_activity_url(activity_type([userActivity activityType]), page);
    if (!opened) return NO;
    _events->opened_urls({*opened});
    return YES;
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
    (void)sender;
    return _events->reopen(flag) ? YES : NO;
}

- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)app API_AVAILABLE(macos(12.0)) {
    (void)app;
    return YES;
}

@end
