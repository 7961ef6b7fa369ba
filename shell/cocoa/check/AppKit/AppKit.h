// Declarations of the AppKit API the macOS back end uses, written from the public
// documentation for the Linux compile check. Not a framework header: only what is called.
// Apple declares every delegate method @optional; the ones the back end implements are
// @required here, so that a misspelt implementation fails the check (-Wprotocol) instead
// of never being called on a Mac. shell/cocoa/check/selectors.txt holds Apple's own
// declarations, which scripts/check-cocoa matches against each implementation.
#pragma once
#import <Foundation/Foundation.h>

// NSMenu and NSMenuItem name each other, and NSWindow and NSView do too, so the classes are
// announced before any of them is defined. NSGraphicsContext stays a bare name, since it is needed
// only as the type of a pointer argument.
@class NSWindow, NSMenu, NSMenuItem, NSView, NSScreen, NSGraphicsContext, NSImage, NSPasteboard;

typedef NSUInteger NSEventModifierFlags;
// Each constant is one bit and the enum has no name, so an OR yields the plain integer type again
// and needs no cast in C++: Shift | Command is 0x20000 | 0x100000 = 0x120000.
enum : NSEventModifierFlags {
    NSEventModifierFlagShift = 1UL << 17,
    NSEventModifierFlagControl = 1UL << 18,
    NSEventModifierFlagOption = 1UL << 19,
    NSEventModifierFlagCommand = 1UL << 20,
    // macOS sets this bit for the arrow keys as well as the keypad, so comparing a whole mask with
    // a shortcut's modifiers fails for them unless this bit is masked out first.
    NSEventModifierFlagNumericPad = 1UL << 21,
};

// stop: takes effect only once run has finished handling an event. When it is called from a timer
// or a run loop callback, posting an event of this type makes run return at once instead of at the
// next user input.
typedef NS_ENUM(NSUInteger, NSEventType) { NSEventTypeApplicationDefined = 15 };

typedef NSString* NSAppearanceName;
extern NSAppearanceName const NSAppearanceNameAqua;
extern NSAppearanceName const NSAppearanceNameDarkAqua;

// The effective appearance can be a variant, such as a high-contrast one, that equals neither name
// above. Passing both names to bestMatchFromAppearancesWithNames: reduces it to one of them, which
// comparing names directly would not do.
@interface NSAppearance : NSObject
+ (NSAppearance*)appearanceNamed:(NSAppearanceName)name;
- (NSAppearanceName)bestMatchFromAppearancesWithNames:(NSArray<NSAppearanceName>*)appearances;
@end

@interface NSEvent : NSObject
+ (NSEvent*)otherEventWithType:(NSEventType)type
                      location:(NSPoint)location
                 modifierFlags:(NSEventModifierFlags)flags
                     timestamp:(double)time
                  windowNumber:(NSInteger)wNum
                       context:(NSGraphicsContext*)unusedPassNil
                       subtype:(short)subtype
                         data1:(NSInteger)d1
                         data2:(NSInteger)d2;
// A bit mask of the buttons held now, not when some event was made: left and middle together give
// 1 | 4 = 5. buttonNumber is an index instead, so the middle button is 2 there.
@property(class, readonly) NSUInteger pressedMouseButtons;
@property(readonly) NSInteger buttonNumber;
// Meaningful for mouse events only; AppKit raises an exception when a key event is asked for it.
@property(readonly) NSInteger clickCount;
@property(readonly) NSEventModifierFlags modifierFlags;
// In the window's coordinates, with the origin at the bottom left. convertPoint:fromView: with a
// nil view turns it into a view's own coordinates.
@property(readonly) NSPoint locationInWindow;
// Seconds since the system started, not a calendar time, so it compares only with other event
// timestamps or the system uptime.
@property(readonly) NSTimeInterval timestamp;
@end

@interface NSResponder : NSObject
- (void)otherMouseDown:(NSEvent*)event;
- (void)otherMouseUp:(NSEvent*)event;
- (BOOL)performKeyEquivalent:(NSEvent*)event;
@end

typedef NSUInteger NSDragOperation;
enum : NSDragOperation { NSDragOperationNone = 0, NSDragOperationCopy = 1 };

typedef NSString* NSPasteboardReadingOptionKey;
// With a true value under this key, reading NSURL objects skips web links, so a link dragged from
// a browser is not taken for a file.
extern NSPasteboardReadingOptionKey const NSPasteboardURLReadingFileURLsOnlyKey;

@interface NSPasteboard : NSObject
- (NSArray*)readObjectsForClasses:(NSArray<Class>*)classArray
                          options:(NSDictionary<NSPasteboardReadingOptionKey, id>*)options;
@end

@protocol NSDraggingInfo <NSObject>
@property(readonly) NSPasteboard* draggingPasteboard;
// In the destination window's coordinates, like locationInWindow, so it needs the same conversion
// before it is used inside a view.
@property(readonly) NSPoint draggingLocation;
@end

// As Apple declares it: all optional, so a view's superclass may implement none of them.
@protocol NSDraggingDestination <NSObject>
@optional
- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender;
- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender;
- (void)draggingExited:(nullable id<NSDraggingInfo>)sender;
- (BOOL)prepareForDragOperation:(id<NSDraggingInfo>)sender;
- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender;
- (void)concludeDragOperation:(nullable id<NSDraggingInfo>)sender;
@end

typedef NS_OPTIONS(NSUInteger, NSAutoresizingMaskOptions){
    // The two bits combine to 2 | 16 = 18, which makes a view grow and shrink with its superview
    // in both directions.
    NSViewWidthSizable = 2,
    NSViewHeightSizable = 16,
};

// Because the drag methods are optional, a call to super compiles even if the superclass lacks the
// method, and then raises at run time. Ask instancesRespondToSelector: on the superclass first.
@interface NSView : NSResponder <NSDraggingDestination>
- (instancetype)initWithFrame:(NSRect)frameRect;
@property NSRect bounds;
// Read-only, so a view changes it by overriding isFlipped. In a view 600 points high, a point 10
// below the top has y = 590 when unflipped and y = 10 when flipped.
@property(readonly, getter=isFlipped) BOOL flipped;
// Nil while the view is in no window, so anything derived from it has to allow for that.
@property(readonly) NSWindow* window;
@property(readonly, strong) NSAppearance* effectiveAppearance;
@property NSAutoresizingMaskOptions autoresizingMask;
- (void)addSubview:(NSView*)view;
- (void)removeFromSuperview;
- (NSPoint)convertPoint:(NSPoint)point fromView:(NSView*)view;
- (BOOL)acceptsFirstMouse:(nullable NSEvent*)event;
- (void)viewDidChangeEffectiveAppearance;
@end

@interface NSControl : NSView
@property(getter=isEnabled) BOOL enabled;
@end

@interface NSButton : NSControl
@end

@interface NSScreen : NSObject
@property(class, readonly, copy) NSArray<NSScreen*>* screens;
// Global coordinates in points, y growing upwards from the bottom of the primary screen. For a
// top-left origin, subtract from the primary screen's height: on a 1080-point screen, a window at
// y = 200 with height 600 has its top at 1080 - (200 + 600) = 280.
@property(readonly) NSRect frame;
@property(readonly) NSRect visibleFrame;
// Pixels per point: a width of 1440 points at a factor of 2 is 2880 pixels.
@property(readonly) CGFloat backingScaleFactor;
@end

typedef NS_OPTIONS(NSUInteger, NSWindowStyleMask){
    NSWindowStyleMaskTitled = 1 << 0,
    NSWindowStyleMaskClosable = 1 << 1,
    NSWindowStyleMaskMiniaturizable = 1 << 2,
    NSWindowStyleMaskResizable = 1 << 3,
};
typedef NS_ENUM(NSUInteger, NSBackingStoreType){NSBackingStoreBuffered = 2};
// standardWindowButton: returns nil when the window's style has no such button; setting enabled on
// nil does nothing.
typedef NS_ENUM(NSUInteger, NSWindowButton){NSWindowZoomButton = 2};
typedef NS_OPTIONS(NSUInteger, NSWindowCollectionBehavior){NSWindowCollectionBehaviorCanJoinAllSpaces = 1 << 0};
typedef NS_ENUM(NSInteger, NSTitlebarSeparatorStyle){NSTitlebarSeparatorStyleNone = 1};

// The close button asks windowShouldClose: first, and NO keeps the window open. Calling close on
// the window skips that question and goes straight to windowWillClose:, so a decision taken
// elsewhere can be carried out without being asked again.
@protocol NSWindowDelegate <NSObject>
- (BOOL)windowShouldClose:(NSWindow*)sender;
- (void)windowWillClose:(NSNotification*)notification;
@end

@interface NSWindow : NSResponder
- (instancetype)initWithContentRect:(NSRect)contentRect
                          styleMask:(NSWindowStyleMask)style
                            backing:(NSBackingStoreType)backingStoreType
                              defer:(BOOL)flag;
// AppKit defaults this to YES for windows created in code. Under ARC it has to be NO, or close
// releases the window once more than its owners retained it.
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
@property(copy) NSString* title;
@property BOOL acceptsMouseMovedEvents;
// Both limits apply to the frame, title bar included. A content minimum of 400 by 300 under a
// 28-point title bar is a frame minimum of 400 by 328; frameRectForContentRect: does that sum.
@property NSSize minSize;
@property NSSize maxSize;
@property NSWindowCollectionBehavior collectionBehavior;
@property NSTitlebarSeparatorStyle titlebarSeparatorStyle;
// Weak, so the window does not keep its delegate alive: without another owner it is gone at once
// and closing is no longer asked about.
@property(weak) id<NSWindowDelegate> delegate;
@property(strong) NSView* contentView;
@property(getter=isVisible, readonly) BOOL visible;
- (NSRect)frameRectForContentRect:(NSRect)contentRect;
- (NSButton*)standardWindowButton:(NSWindowButton)b;
- (void)makeKeyAndOrderFront:(id)sender;
- (void)orderFront:(id)sender;
- (BOOL)makeFirstResponder:(NSResponder*)responder;
@property(readonly, weak) NSResponder* firstResponder;
- (void)close;
- (NSPoint)convertPointToScreen:(NSPoint)point;
@end

typedef NS_ENUM(NSInteger, NSApplicationActivationPolicy){
    NSApplicationActivationPolicyRegular = 0,
    NSApplicationActivationPolicyAccessory = 1,
    NSApplicationActivationPolicyProhibited = 2,
};

typedef NSString* NSAboutPanelOptionKey;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationName;
// The panel shows this one as the main version and NSAboutPanelOptionVersion in brackets after it:
// "2.1" and "345" read as Version 2.1 (345).
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationVersion;
extern NSAboutPanelOptionKey const NSAboutPanelOptionVersion;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationIcon;
extern NSAboutPanelOptionKey const NSAboutPanelOptionCredits;

@class NSApplication;

// applicationWillTerminate: is the last chance to clean up when the system or the Quit command
// ends the application: AppKit then exits the process and run does not return. After stop:, run
// does return and this notice is not sent.
@protocol NSApplicationDelegate <NSObject>
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (void)applicationWillTerminate:(NSNotification*)notification;
- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls;
- (BOOL)application:(NSApplication*)application willContinueUserActivityWithType:(NSString*)userActivityType;
- (BOOL)application:(NSApplication*)application
    continueUserActivity:(NSUserActivity*)userActivity
      restorationHandler:(void (^)(NSArray<id<NSUserActivityRestoring>>* restorableObjects))restorationHandler;
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag;
- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)app API_AVAILABLE(macos(12.0));
@end

@interface NSApplication : NSResponder
@property(class, readonly, strong) NSApplication* sharedApplication;
@property(weak) id<NSApplicationDelegate> delegate;
@property(readonly, copy) NSArray<NSWindow*>* windows;
@property(strong) NSMenu* mainMenu;
// AppKit fills the windows, help and services menus itself, but each must also hang in mainMenu as
// a submenu to be seen.
@property(strong) NSMenu* windowsMenu;
@property(strong) NSMenu* helpMenu;
@property(strong) NSMenu* servicesMenu;
// Nil follows the system's setting; a named appearance overrides it for windows and views that set
// none of their own.
@property(strong) NSAppearance* appearance;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
- (void)activateIgnoringOtherApps:(BOOL)flag;
- (void)activate API_AVAILABLE(macos(14.0));
- (void)run;
- (void)stop:(id)sender;
- (void)postEvent:(NSEvent*)event atStart:(BOOL)atStart;
- (void)orderFrontStandardAboutPanelWithOptions:(NSDictionary<NSAboutPanelOptionKey, id>*)optionsDictionary;
@end

@interface NSRunningApplication : NSObject
@property(class, readonly) NSRunningApplication* currentApplication;
@property(readonly) NSString* localizedName;
@end

@interface NSMenuItem : NSObject
+ (NSMenuItem*)separatorItem;
- (instancetype)initWithTitle:(NSString*)string action:(SEL)selector keyEquivalent:(NSString*)charCode;
// Starts as Command alone, so an item with other modifiers, or with none, has to set it.
@property NSEventModifierFlags keyEquivalentModifierMask;
@property(getter=isEnabled) BOOL enabled;
// Weak, so the target needs another owner. With nil, the action goes along the responder chain to
// the first object that implements it, which is how standard editing commands reach the focused
// view.
@property(weak) id target;
@property(strong) NSMenu* submenu;
@end

@interface NSMenu : NSObject
- (instancetype)initWithTitle:(NSString*)title;
// While this is YES, its default, AppKit works out each item's state from whether something
// handles its action, and a value set through enabled does not last.
@property BOOL autoenablesItems;
- (void)addItem:(NSMenuItem*)newItem;
- (BOOL)performKeyEquivalent:(NSEvent*)event;
@end

typedef NSInteger NSModalResponse;
// runModal returns one of these after running its own event loop, so other main-thread work can
// run before it returns. Read the open panel's URLs only after NSModalResponseOK.
enum : NSModalResponse { NSModalResponseOK = 1, NSModalResponseCancel = 0 };

@interface NSSavePanel : NSObject
@property BOOL canCreateDirectories;
- (NSModalResponse)runModal;
@end

@interface NSOpenPanel : NSSavePanel
+ (NSOpenPanel*)openPanel;
@property BOOL canChooseFiles;
@property BOOL canChooseDirectories;
@property BOOL allowsMultipleSelection;
@property(readonly) NSArray<NSURL*>* URLs;
@end

typedef NSString* NSColorSpaceName;
extern NSColorSpaceName const NSDeviceRGBColorSpace;
// Says that colour values are not yet scaled by alpha: half-transparent red is 255, 0, 0, 128
// rather than 128, 0, 0, 128. Leaving it out for such pixels draws translucent edges wrongly.
typedef NS_OPTIONS(NSUInteger, NSBitmapFormat){NSBitmapFormatAlphaNonpremultiplied = 1 << 1};

@interface NSImageRep : NSObject
@end

@interface NSBitmapImageRep : NSImageRep
- (instancetype)initWithBitmapDataPlanes:(unsigned char**)planes
                              pixelsWide:(NSInteger)width
                              pixelsHigh:(NSInteger)height
                           bitsPerSample:(NSInteger)bps
                         samplesPerPixel:(NSInteger)spp
                                hasAlpha:(BOOL)alpha
                                isPlanar:(BOOL)isPlanar
                          colorSpaceName:(NSColorSpaceName)colorSpaceName
                            bitmapFormat:(NSBitmapFormat)bitmapFormat
                             bytesPerRow:(NSInteger)rBytes
                            bitsPerPixel:(NSInteger)pBits;
// With null planes the representation allocates its own buffer, and pixels are copied in here
// while it is alive. A 32 by 32 RGBA image at 8 bits per sample has 128 bytes per row and 4096 in
// all.
@property(readonly) unsigned char* bitmapData;
@end

@interface NSImage : NSObject
- (instancetype)initWithSize:(NSSize)size;
- (void)addRepresentation:(NSImageRep*)imageRep;
@end
