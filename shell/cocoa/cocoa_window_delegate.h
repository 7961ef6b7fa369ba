#pragma once
// The window delegate: the shell, not the system, decides whether a window closes.
#import <AppKit/AppKit.h>

#include "shell/app/platform.h"

namespace vantoro::cocoa {

// What a window delegate reports, on the main thread.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void close_requested(WindowId id) = 0;
    virtual void will_close(WindowId id) = 0;
};

}  // namespace vantoro::cocoa

@interface VantoroWindowDelegate : NSObject <NSWindowDelegate>
- (instancetype)initWithEvents:(vantoro::cocoa::WindowEvents*)events window:(vantoro::WindowId)window;
// No events are reported after this.
- (void)detach;
@end
