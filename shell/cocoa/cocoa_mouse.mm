// Mouse buttons 3 and 4 (back and forward) become synthetic DOM events in the page, which
// then moves through its history unless a listener prevents the release.
#import "shell/cocoa/cocoa_webview.h"

#include "shell/bottom_left_coordinates.h"
#include "shell/held_buttons.h"
#include "shell/mouse_buttons.h"

namespace {
constexpr unsigned kAppKitBackButton = 3;
constexpr unsigned kAppKitForwardButton = 4;
}  // namespace

@implementation VantoroWebView (ExtraButtons)

// Returns NO for buttons that belong to the web view's own mouse handling.
- (BOOL)sendExtraButton:(NSEvent*)event pressed:(bool)pressed {
    const auto button = vantoro::extra_button_for(static_cast<unsigned>([event buttonNumber]), kAppKitBackButton,
                                                  kAppKitForwardButton);
    if (!button || !self.hooks) return NO;

    vantoro::ExtraButtonEvent e;
    e.pressed = pressed;
    e.button = *button;
    e.buttons = vantoro::held_buttons([NSEvent pressedMouseButtons], *button, pressed);
    e.detail = static_cast<int>([event clickCount]);
    const NSEventModifierFlags flags = [event modifierFlags];
    e.ctrl = (flags & NSEventModifierFlagControl) != 0;
    e.meta = (flags & NSEventModifierFlagCommand) != 0;
    e.shift = (flags & NSEventModifierFlagShift) != 0;
    e.alt = (flags & NSEventModifierFlagOption) != 0;

    const NSPoint in_view = [self convertPoint:[event locationInWindow] fromView:nil];
    const vantoro::Point local = [self isFlipped] ? vantoro::Point{in_view.x, in_view.y}
                                                  : vantoro::top_left_point({in_view.x, in_view.y},
                                                                            [self bounds].size.height);
    e.x = local.x;
    e.y = local.y;
    // Screen coordinates from the top of the menu-bar screen.
    const NSPoint on_screen = [[self window] convertPointToScreen:[event locationInWindow]];
    NSScreen* menu_bar_screen = [[NSScreen screens] firstObject];
    const double screen_height = menu_bar_screen ? [menu_bar_screen frame].size.height : 0;
    const vantoro::Point screen = vantoro::top_left_point({on_screen.x, on_screen.y}, screen_height);
    e.screen_x = screen.x;
    e.screen_y = screen.y;

    self.hooks->scripts.evaluate(vantoro::extra_button_script(e));
    return YES;
}

- (void)otherMouseDown:(NSEvent*)event {
    if (![self sendExtraButton:event pressed:true]) [super otherMouseDown:event];
}

- (void)otherMouseUp:(NSEvent*)event {
    if (![self sendExtraButton:event pressed:false]) [super otherMouseUp:event];
}

@end
