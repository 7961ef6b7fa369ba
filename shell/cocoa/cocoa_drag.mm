// File drags over the web view: the shell takes every file drag, reports it to the window
// as shell events and never hands it to the web view, so pages see nothing of it.
#import "shell/cocoa/cocoa_webview.h"

#include <string>
#include <vector>

#include "shell/cocoa/cocoa_strings.h"
#include "shell/drag.h"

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

- (void)emitDrag:(const vantoro::ShellEvent&)event {
    if (self.hooks && self.hooks->emit) self.hooks->emit(event);
}

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled) return [super draggingEntered:sender];
    [self emitDrag:vantoro::drag_event(vantoro::DragPhase::Enter, [self draggedPaths:sender], [self dragPosition:sender])];
    return NSDragOperationCopy;
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled) return [super draggingUpdated:sender];
    [self emitDrag:vantoro::drag_event(vantoro::DragPhase::Over, {}, [self dragPosition:sender])];
    return NSDragOperationCopy;
}

- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled) return [super prepareForDragOperation:sender];
    return YES;
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled) return [super performDragOperation:sender];
    [self emitDrag:vantoro::drag_event(vantoro::DragPhase::Drop, [self draggedPaths:sender], [self dragPosition:sender])];
    return YES;
}

- (void)concludeDragOperation:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled) [super concludeDragOperation:sender];
}

- (void)draggingExited:(id<NSDraggingInfo>)sender {
    if (!self.dragDropEnabled) {
        [super draggingExited:sender];
        return;
    }
    [self emitDrag:vantoro::drag_event(vantoro::DragPhase::Leave, {}, {})];
}

@end
