// Declarations of the AppKit API the macOS back end uses, written from the public
// documentation for the Linux compile check. Not a framework header: only what is called.
// Availability and nullability are Apple's, as its SDK headers declare them.
// Apple declares every delegate method @optional; the ones the back end implements are
// @required here, so that a misspelt implementation fails the check (-Wprotocol) instead
// of never being called on a Mac. shell/cocoa/check/selectors.txt holds Apple's own
// declarations, which scripts/check-cocoa matches against each implementation.
#pragma once
#import <Foundation/Foundation.h>

// Lets signatures name a class before its interface, or one such as NSGraphicsContext that is only
// passed by pointer and has no interface here.
@class NSWindow, NSMenu, NSMenuItem, NSView, NSScreen, NSGraphicsContext, NSImage, NSPasteboard;

// Up to the matching end macro, a pointer without a mark counts as nonnull, so the places where
// nil may pass are spelled out.
NS_ASSUME_NONNULL_BEGIN

typedef NSUInteger NSEventModifierFlags;
// Single bits, to be combined with | and tested with &: Command with Shift is 0x100000 | 0x20000 =
// 0x120000.
enum : NSEventModifierFlags {
    NSEventModifierFlagShift = 1UL << 17,
    NSEventModifierFlagControl = 1UL << 18,
    NSEventModifierFlagOption = 1UL << 19,
    NSEventModifierFlagCommand = 1UL << 20,
    // Arrow keys set this bit as well as keypad keys, so comparing a shortcut's flags for equality
    // needs it masked out first.
    NSEventModifierFlagNumericPad = 1UL << 21,
};

// For events an application makes up itself. Posting one wakes an event loop that is waiting,
// which stop: needs when it is called outside event handling: run returns only after an event has
// been dealt with.
typedef NS_ENUM(NSUInteger, NSEventType) { NSEventTypeApplicationDefined = 15 };

// An alias, not a distinct type: the compiler accepts any NSString here, so a mistyped name goes
// unnoticed unless the constants are used.
typedef NSString* NSAppearanceName;
extern NSAppearanceName const NSAppearanceNameAqua API_AVAILABLE(macos(10.9));
extern NSAppearanceName const NSAppearanceNameDarkAqua API_AVAILABLE(macos(10.14));

// An effective appearance can be a variant such as a high-contrast one, so light or dark is found
// by best match against the two names and not by comparing names. The match is nil when none of
// them fits.
API_AVAILABLE(macos(10.9))
@interface NSAppearance : NSObject
+ (nullable NSAppearance*)appearanceNamed:(NSAppearanceName)name;
- (nullable NSAppearanceName)bestMatchFromAppearancesWithNames:(NSArray<NSAppearanceName>*)appearances
    API_AVAILABLE(macos(10.14));
@end

@interface NSEvent : NSObject
+ (nullable NSEvent*)otherEventWithType:(NSEventType)type
                               location:(NSPoint)location
                          modifierFlags:(NSEventModifierFlags)flags
                              timestamp:(double)time
                           windowNumber:(NSInteger)wNum
                                context:(nullable NSGraphicsContext*)unusedPassNil
                                subtype:(short)subtype
                                  data1:(NSInteger)d1
                                  data2:(NSInteger)d2;
// The buttons down now, not when an event was made, as a bit mask: bit 0 left, bit 1 right, bit 2
// middle. The middle button alone gives 4.
@property(class, readonly) NSUInteger pressedMouseButtons API_AVAILABLE(macos(10.6));
// An index, not a mask: 0 left, 1 right, 2 middle, and higher for further buttons.
@property(readonly) NSInteger buttonNumber;
@property(readonly) NSInteger clickCount;
@property(readonly) NSEventModifierFlags modifierFlags;
// In the window's coordinates, with the origin at the lower left. convertPoint:fromView: with a
// nil view turns it into a view's own.
@property(readonly) NSPoint locationInWindow;
// Seconds since the system started, not a calendar time.
@property(readonly) NSTimeInterval timestamp;
@end

@interface NSResponder : NSObject
- (void)otherMouseDown:(NSEvent*)event;
- (void)otherMouseUp:(NSEvent*)event;
- (BOOL)performKeyEquivalent:(NSEvent*)event;
@end

typedef NSUInteger NSDragOperation;
// A destination answers with one of these; None refuses the drop.
enum : NSDragOperation { NSDragOperationNone = 0, NSDragOperationCopy = 1 };

typedef NSString* NSPasteboardReadingOptionKey;
// Its value is a boolean NSNumber. With YES, reading NSURL objects leaves out web links and
// returns file URLs only.
extern NSPasteboardReadingOptionKey const NSPasteboardURLReadingFileURLsOnlyKey API_AVAILABLE(macos(10.6));

// The result is nil on an error but an empty array when nothing on the pasteboard fits the
// classes.
@interface NSPasteboard : NSObject
- (nullable NSArray*)readObjectsForClasses:(NSArray<Class>*)classArray
                                   options:(nullable NSDictionary<NSPasteboardReadingOptionKey, id>*)options
    API_AVAILABLE(macos(10.6));
@end

@protocol NSDraggingInfo <NSObject>
@property(readonly) NSPasteboard* draggingPasteboard;
// In the destination window's coordinates, like an event's locationInWindow, so it needs the same
// conversion.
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
    // Both together (2 | 16 = 18) make a view follow its superview's width and height.
    NSViewWidthSizable = 2,
    NSViewHeightSizable = 16,
};

@interface NSView : NSResponder <NSDraggingDestination>
- (instancetype)initWithFrame:(NSRect)frameRect;
@property NSRect bounds;
// YES puts the origin at the top left with y growing downwards. In a view 600 points high, y = 100
// unflipped is y = 500 flipped.
@property(readonly, getter=isFlipped) BOOL flipped;
// Nil while the view is in no window.
@property(nullable, readonly) NSWindow* window;
@property(readonly, strong) NSAppearance* effectiveAppearance API_AVAILABLE(macos(10.14));
@property NSAutoresizingMaskOptions autoresizingMask;
- (void)addSubview:(NSView*)view;
- (void)removeFromSuperview;
- (NSPoint)convertPoint:(NSPoint)point fromView:(nullable NSView*)view;
- (BOOL)acceptsFirstMouse:(nullable NSEvent*)event;
- (void)viewDidChangeEffectiveAppearance API_AVAILABLE(macos(10.14));
@end

@interface NSControl : NSView
@property(getter=isEnabled) BOOL enabled;
@end

@interface NSButton : NSControl
@end

@interface NSScreen : NSObject
@property(class, readonly, copy) NSArray<NSScreen*>* screens;
// In points, in a space shared by all screens, with y growing upwards from the lower left of the
// primary one. A screen to its left or below it has a negative origin.
@property(readonly) NSRect frame;
// The frame less the room taken by the menu bar and the Dock.
@property(readonly) NSRect visibleFrame;
// Pixels per point: at 2.0, a width of 800 points is 1600 pixels.
@property(readonly) CGFloat backingScaleFactor API_AVAILABLE(macos(10.7));
@end

typedef NS_OPTIONS(NSUInteger, NSWindowStyleMask){
    NSWindowStyleMaskTitled = 1 << 0,
    NSWindowStyleMaskClosable = 1 << 1,
    NSWindowStyleMaskMiniaturizable = 1 << 2,
    NSWindowStyleMaskResizable = 1 << 3,
};
typedef NS_ENUM(NSUInteger, NSBackingStoreType){NSBackingStoreBuffered = 2};
typedef NS_ENUM(NSUInteger, NSWindowButton){NSWindowZoomButton = 2};
typedef NS_OPTIONS(NSUInteger, NSWindowCollectionBehavior){NSWindowCollectionBehaviorCanJoinAllSpaces = 1 << 0};
typedef NS_ENUM(NSInteger, NSTitlebarSeparatorStyle){NSTitlebarSeparatorStyleNone = 1};

// The close button asks windowShouldClose: first, while a direct call of close skips the question.
// windowWillClose: comes in both cases.
@protocol NSWindowDelegate <NSObject>
- (BOOL)windowShouldClose:(NSWindow*)sender;
- (void)windowWillClose:(NSNotification*)notification;
@end

@interface NSWindow : NSResponder
- (instancetype)initWithContentRect:(NSRect)contentRect
                          styleMask:(NSWindowStyleMask)style
                            backing:(NSBackingStoreType)backingStoreType
                              defer:(BOOL)flag;
// YES by default for a window created in code. Closing then releases it once more, which under ARC
// over-releases a window that a strong reference owns, so such a window needs NO.
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
@property(copy) NSString* title;
@property BOOL acceptsMouseMovedEvents;
// Counts the whole frame with its title bar, as maxSize does. A limit meant for the content goes
// through frameRectForContentRect: first.
@property NSSize minSize;
@property NSSize maxSize;
@property NSWindowCollectionBehavior collectionBehavior API_AVAILABLE(macos(10.5));
@property NSTitlebarSeparatorStyle titlebarSeparatorStyle API_AVAILABLE(macos(11.0));
// Weak, so something else must keep the delegate alive; once it is gone, closing is no longer
// asked about.
@property(nullable, weak) id<NSWindowDelegate> delegate;
@property(nullable, strong) NSView* contentView;
// Stays YES for a window that others cover completely.
@property(getter=isVisible, readonly) BOOL visible;
- (NSRect)frameRectForContentRect:(NSRect)contentRect;
- (nullable NSButton*)standardWindowButton:(NSWindowButton)b;
- (void)makeKeyAndOrderFront:(nullable id)sender;
- (void)orderFront:(nullable id)sender;
- (BOOL)makeFirstResponder:(nullable NSResponder*)responder;
@property(nullable, readonly, weak) NSResponder* firstResponder;
- (void)close;
- (NSPoint)convertPointToScreen:(NSPoint)point API_AVAILABLE(macos(10.12));
@end

typedef NS_ENUM(NSInteger, NSApplicationActivationPolicy){
    // Regular has a Dock icon and a menu bar; Accessory has neither but can still show windows.
    NSApplicationActivationPolicyRegular = 0,
    NSApplicationActivationPolicyAccessory = 1,
    NSApplicationActivationPolicyProhibited = 2,
};

typedef NSString* NSAboutPanelOptionKey;
// A key left out of the options falls back to what the application bundle states.
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationName API_AVAILABLE(macos(10.13));
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationVersion API_AVAILABLE(macos(10.13));
// The build number, shown in brackets after the application version, as in "1.2.0 (345)".
extern NSAboutPanelOptionKey const NSAboutPanelOptionVersion API_AVAILABLE(macos(10.13));
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationIcon API_AVAILABLE(macos(10.13));
// Takes an NSAttributedString, not a plain string.
extern NSAboutPanelOptionKey const NSAboutPanelOptionCredits API_AVAILABLE(macos(10.13));

@class NSApplication;

// applicationWillTerminate: belongs to terminate:. When stop: makes run return, it is not called.
@protocol NSApplicationDelegate <NSObject>
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (void)applicationWillTerminate:(NSNotification*)notification;
- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls API_AVAILABLE(macos(10.13));
- (BOOL)application:(NSApplication*)application
    willContinueUserActivityWithType:(NSString*)userActivityType API_AVAILABLE(macos(10.10));
- (BOOL)application:(NSApplication*)application
    continueUserActivity:(NSUserActivity*)userActivity
      restorationHandler:(void (^)(NSArray<id<NSUserActivityRestoring>>* restorableObjects))restorationHandler
    API_AVAILABLE(macos(10.10));
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag;
- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)app API_AVAILABLE(macos(12.0));
@end

@interface NSApplication : NSResponder
@property(class, readonly, strong) NSApplication* sharedApplication;
@property(nullable, weak) id<NSApplicationDelegate> delegate;
@property(readonly, copy) NSArray<NSWindow*>* windows;
@property(nullable, strong) NSMenu* mainMenu;
@property(nullable, strong) NSMenu* windowsMenu;
@property(nullable, strong) NSMenu* helpMenu API_AVAILABLE(macos(10.6));
@property(nullable, strong) NSMenu* servicesMenu;
// Nil follows the system's light or dark setting.
@property(nullable, strong) NSAppearance* appearance API_AVAILABLE(macos(10.14));
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy API_AVAILABLE(macos(10.6));
- (void)activateIgnoringOtherApps:(BOOL)flag
    API_DEPRECATED("Use NSApp.activate instead.", macos(10.0, API_TO_BE_DEPRECATED));
- (void)activate API_AVAILABLE(macos(14.0));
- (void)run;
- (void)stop:(nullable id)sender;
- (void)postEvent:(NSEvent*)event atStart:(BOOL)atStart;
- (void)orderFrontStandardAboutPanelWithOptions:(NSDictionary<NSAboutPanelOptionKey, id>*)optionsDictionary;
@end

API_AVAILABLE(macos(10.6))
@interface NSRunningApplication : NSObject
@property(class, readonly) NSRunningApplication* currentApplication;
@property(nullable, readonly) NSString* localizedName;
@end

@interface NSMenuItem : NSObject
+ (NSMenuItem*)separatorItem;
- (instancetype)initWithTitle:(NSString*)string action:(nullable SEL)selector keyEquivalent:(NSString*)charCode;
// Command by default, so a shortcut without it must set the mask itself.
@property NSEventModifierFlags keyEquivalentModifierMask;
// Has no lasting effect while the menu's autoenablesItems is YES, its default: AppKit then decides
// from whether a target answers the action.
@property(getter=isEnabled) BOOL enabled;
// Weak. With nil, the action goes along the responder chain to the first object that implements
// it.
@property(nullable, weak) id target;
@property(nullable, strong) NSMenu* submenu;
@end

@interface NSMenu : NSObject
- (instancetype)initWithTitle:(NSString*)title;
@property BOOL autoenablesItems;
- (void)addItem:(NSMenuItem*)newItem;
- (BOOL)performKeyEquivalent:(NSEvent*)event;
@end

typedef NSInteger NSModalResponse;
enum : NSModalResponse { NSModalResponseOK = 1, NSModalResponseCancel = 0 };

// runModal returns only when the user has closed the panel, and runs a nested event loop
// meanwhile.
@interface NSSavePanel : NSObject
@property BOOL canCreateDirectories;
- (NSModalResponse)runModal;
@end

@interface NSOpenPanel : NSSavePanel
+ (NSOpenPanel*)openPanel;
@property BOOL canChooseFiles;
@property BOOL canChooseDirectories;
@property BOOL allowsMultipleSelection;
// An array even for a single choice; read it after runModal has returned NSModalResponseOK.
@property(readonly) NSArray<NSURL*>* URLs;
@end

typedef NSString* NSColorSpaceName;
extern NSColorSpaceName const NSDeviceRGBColorSpace;
// Without this bit the colour samples count as already multiplied by alpha: half-transparent red
// is 255, 0, 0, 128 with it and 128, 0, 0, 128 without.
typedef NS_OPTIONS(NSUInteger, NSBitmapFormat){NSBitmapFormatAlphaNonpremultiplied = 1 << 1};

@interface NSImageRep : NSObject
@end

@interface NSBitmapImageRep : NSImageRep
- (nullable instancetype)initWithBitmapDataPlanes:(unsigned char* _Nullable* _Nullable)planes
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
// Points into the representation's own pixels, so it must not outlive it. Rows lie bytesPerRow
// apart: 32 by 32 pixels at 4 bytes each, unpadded, take 128 bytes a row and 4096 in all.
@property(nullable, readonly) unsigned char* bitmapData;
@end

@interface NSImage : NSObject
- (instancetype)initWithSize:(NSSize)size;
- (void)addRepresentation:(NSImageRep*)imageRep;
@end

NS_ASSUME_NONNULL_END
