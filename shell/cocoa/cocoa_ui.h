#pragma once
// The UI delegate: no second window, the native open panel for file inputs, and the web
// view's own prompt for camera and microphone. JavaScript dialogs are left unanswered
// here, so the web view returns from them without showing a panel.
#import <WebKit/WebKit.h>

@interface VantoroUIDelegate : NSObject <WKUIDelegate>
@end
