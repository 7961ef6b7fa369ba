// File drags over the web view: the shell takes every file drag, hands it to the web
// view's controller and never to WKWebView, so pages see nothing of it.
#import "shell/cocoa/cocoa_webview.h"

#include <string>
#include <vector>

#include "shell/cocoa/cocoa_strings.h"
#include "shell/webview/drag.h"

namespace {
// WKWebView implements entered, updated, exited, prepare and perform, but no conclude
// step, and the protocol's methods are all optional: with drops off, a drag goes to super
// only where WKWebView has the method.
bool web_view_has(SEL selector) { return [WKWebView instancesRespondToSelector:selector]; }
}  // namespace

@implementation VantoroWebView (FileDrops)

- (std::vector<std::string>)draggedPaths:(id<NSDraggingInfo>)sender {
    std::vector<std::string> paths;
    NSArray* urls = [[sender draggingPasteboard] readObjectsForClasses:@[ [NSURL class] ]
                                                               options:@{NSPasteboardURLReadingFileURLsOnlyKey : @YES}];
    for (NSURL* url in urls) paths.push_back(vantoro::cocoa::std_string([url path]));
    return paths;
}

- (vantoro::DragPosition)dragPosition:(id<NSDraggingInfo>)sender {
    const NSPoint p = [self convertPoint:[sender draggingLocation] fromView:nil];
    if ([self isFlipped]) return vantoro::drag_position(p.x, p.y);
    return vantoro::drag_position_from_bottom_left(p.x, p.y, [self bounds].size.height);
}

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled)
        return web_view_has(@selector(draggingEntered:)) ? [super draggingEntered:sender] : NSDragOperationNone;
    if (self.record) self.record->controller().drag_entered([self dragPosition:sender], [self draggedPaths:sender]);
    return NSDragOperationCopy;
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled)
        return web_view_has(@selector(draggingUpdated:)) ? [super draggingUpdated:sender] : NSDragOperationNone;
    if (self.record) self.record->controller().drag_moved([self dragPosition:sender]);
    return NSDragOperationCopy;
}

- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled)
        return web_view_has(@selector(prepareForDragOperation:)) ? [super prepareForDragOperation:sender] : NO;
    return YES;
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled)
        return web_view_has(@selector(performDragOperation:)) ? [super performDragOperation:sender] : NO;
    if (self.record) self.record->controller().drag_dropped([self dragPosition:sender], [self draggedPaths:sender]);
    return YES;
}

- (void)concludeDragOperation:(nullable id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled && web_view_has(@selector(concludeDragOperation:))) [super concludeDragOperation:sender];
}

- (void)draggingExited:(nullable id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled) {
        if (web_view_has(@selector(draggingExited:))) [super draggingExited:sender];
        return;
    }
    if (self.record) self.record->controller().drag_left();
}

@end
