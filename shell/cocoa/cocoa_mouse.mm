// Mouse buttons 3 and 4 (back and forward) go to the web view's controller, which turns
// them into DOM events in the page; other buttons stay with WKWebView.
#import "shell/cocoa/cocoa_webview.h"

#include "shell/macos/bottom_left_coordinates.h"

namespace {
constexpr unsigned kAppKitBackButton = 3;
constexpr unsigned kAppKitForwardButton = 4;
}  // namespace

@implementation VantoroWebView (ExtraButtons)

// Returns NO for buttons that belong to the web view's own mouse handling.
- (BOOL)sendExtraButton:(NSEvent*)event pressed:(bool)pressed {
    if (!self.record) return NO;
    vantoro::PlatformButton b;
    b.button = static_cast<unsigned>([event buttonNumber]);
    b.back = kAppKitBackButton;
    b.forward = kAppKitForwardButton;
    b.event.pressed = pressed;
    b.held = [NSEvent pressedMouseButtons];
    b.event.detail = static_cast<int>([event clickCount]);
    const NSEventModifierFlags flags = [event modifierFlags];
    b.event.ctrl = (flags & NSEventModifierFlagControl) != 0;
    b.event.meta = (flags & NSEventModifierFlagCommand) != 0;
    b.event.shift = (flags & NSEventModifierFlagShift) != 0;
    b.event.alt = (flags & NSEventModifierFlagOption) != 0;

    const NSPoint in_view = [self convertPoint:[event locationInWindow] fromView:nil];
    const vantoro::Point local = [self isFlipped] ? vantoro::Point{in_view.x, in_view.y}
                                                  : vantoro::top_left_point({in_view.x, in_view.y},
                                                                            [self bounds].size.height);
    b.event.x = local.x;
    b.event.y = local.y;
    // Screen coordinates from the top of the menu-bar screen.
    const NSPoint on_screen = [[self window] convertPointToScreen:[event locationInWindow]];
    NSScreen* menu_bar_screen = [[NSScreen screens] firstObject];
    const double screen_height = menu_bar_screen ? [menu_bar_screen frame].size.height : 0;
    const vantoro::Point screen = vantoro::top_left_point({on_screen.x, on_screen.y}, screen_height);
    b.event.screen_x = screen.x;
    b.event.screen_y = screen.y;
    return self.record->controller().button(b);
}

- (void)otherMouseDown:(NSEvent*)event {
    if (![self sendExtraButton:event pressed:true]) [super otherMouseDown:event];
}

- (void)otherMouseUp:(NSEvent*)event {
    if (![self sendExtraButton:event pressed:false]) [super otherMouseUp:event];
}

@end
