#pragma once
// The application delegate: launch, reopen, opened URLs, user activities and termination,
// each reported to the back end, which hands it to the lifecycle.
#import <AppKit/AppKit.h>

#include <string>
#include <vector>

namespace vantoro::cocoa {

// What the application delegate reports, on the main thread.
class AppEvents {
public:
    virtual ~AppEvents() = default;
    virtual void launched() = 0;
    // Returns the answer for the system.
    virtual bool reopen(bool has_visible_windows) = 0;
    virtual void opened_urls(std::vector<std::string> urls) = 0;
    virtual void terminating() = 0;
};

}  // namespace vantoro::cocoa

@interface VantoroAppDelegate : NSObject <NSApplicationDelegate>
- (instancetype)initWithEvents:(vantoro::cocoa::AppEvents*)events;
@property(nonatomic) NSApplicationActivationPolicy activationPolicy;
@property(nonatomic) BOOL dockIconVisible;
@property(nonatomic) BOOL activateIgnoringOtherApps;
@end
