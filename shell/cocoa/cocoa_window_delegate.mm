// Translates the window delegate's close questions and notices into lifecycle reports.
#import "shell/cocoa/cocoa_window_delegate.h"

@implementation VantoroWindowDelegate {
    vantoro::cocoa::WindowEvents* _events;
    vantoro::WindowId _window;
}

- (instancetype)initWithEvents:(vantoro::cocoa::WindowEvents*)events window:(vantoro::WindowId)window {
    if ((self = [super init])) {
        _events = events;
        _window = window;
    }
    return self;
}

- (void)detach {
    _events = nullptr;
}

// The close button, Close Window and Command-W all arrive here; the lifecycle destroys
// the window when nothing prevents it.
- (BOOL)windowShouldClose:(NSWindow*)sender {
    (void)sender;
    if (_events) _events->close_requested(_window);
    return NO;
}

- (void)windowWillClose:(NSNotification*)notification {
    (void)notification;
    if (vantoro::cocoa::WindowEvents* events = _events) {
        _events = nullptr;
        events->will_close(_window);
    }
}

@end
