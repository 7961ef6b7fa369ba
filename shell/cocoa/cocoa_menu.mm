// Walks the core's menu model once into NSMenus. Titles, key equivalents, masks and
// actions all come from the core; standard items go to the first responder.
#import "shell/cocoa/cocoa_menu.h"

#import <AppKit/AppKit.h>

#include <algorithm>
#include <optional>
#include <string>

#include "shell/menu/about.h"
#include "shell/cocoa/cocoa_strings.h"
#include "shell/menu/default_menu.h"
#include "shell/menu/menu_model.h"
#include "shell/menu/menu_title.h"

using vantoro::cocoa::ns_string;
using vantoro::cocoa::std_string;

// An about item is its own target, so its action reaches the shell rather than the
// responder chain.
@interface VantoroAboutItem : NSMenuItem
@property(nonatomic, copy) NSDictionary<NSAboutPanelOptionKey, id>* panelOptions;
- (void)showAbout:(id)sender;
@end

@implementation VantoroAboutItem
- (void)showAbout:(id)sender {
    (void)sender;
    [[NSApplication sharedApplication] orderFrontStandardAboutPanelWithOptions:self.panelOptions];
}
@end

namespace {

NSImage* image_from(const vantoro::Icon& icon) {
    NSBitmapImageRep* rep = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:nullptr
                                                                    pixelsWide:icon.width
                                                                    pixelsHigh:icon.height
                                                                 bitsPerSample:8
                                                               samplesPerPixel:4
                                                                      hasAlpha:YES
                                                                      isPlanar:NO
                                                                colorSpaceName:NSDeviceRGBColorSpace
                                                                  bitmapFormat:NSBitmapFormatAlphaNonpremultiplied
                                                                   bytesPerRow:icon.width * 4
                                                                  bitsPerPixel:32];
    if (!rep) return nil;
    const std::size_t n = std::min<std::size_t>(icon.rgba.size(), std::size_t(icon.width) * icon.height * 4);
    std::copy_n(icon.rgba.data(), n, [rep bitmapData]);
    NSImage* image = [[NSImage alloc] initWithSize:NSMakeSize(icon.width, icon.height)];
    [image addRepresentation:rep];
    return image;
}

// The panel's own key constants: their values are not the names the core reports.
NSAboutPanelOptionKey panel_key(vantoro::AboutOptionKey key) {
    switch (key) {
        case vantoro::AboutOptionKey::ApplicationName: return NSAboutPanelOptionApplicationName;
        case vantoro::AboutOptionKey::ApplicationVersion: return NSAboutPanelOptionApplicationVersion;
        case vantoro::AboutOptionKey::Version: return NSAboutPanelOptionVersion;
        case vantoro::AboutOptionKey::ApplicationIcon: return NSAboutPanelOptionApplicationIcon;
        case vantoro::AboutOptionKey::Credits: return NSAboutPanelOptionCredits;
        case vantoro::AboutOptionKey::Copyright: break;
    }
    return ns_string(vantoro::appkit_about_key(key));  // a plain string key
}

NSDictionary<NSAboutPanelOptionKey, id>* panel_options(const vantoro::AboutMetadata& metadata) {
    NSMutableDictionary<NSAboutPanelOptionKey, id>* options = [NSMutableDictionary dictionary];
    for (const vantoro::AboutOption& option : vantoro::about_options(metadata)) {
        NSAboutPanelOptionKey key = panel_key(option.key);
        if (const std::string* text = std::get_if<std::string>(&option.value)) {
            if (option.key == vantoro::AboutOptionKey::Credits)
                options[key] = [[NSAttributedString alloc] initWithString:ns_string(*text)];
            else
                options[key] = ns_string(*text);
        } else if (NSImage* image = image_from(std::get<vantoro::Icon>(option.value))) {
            options[key] = image;
        }
    }
    return options;
}

NSMenu* native_menu(const vantoro::MenuItem& submenu);

NSMenuItem* native_item(const vantoro::MenuItem& item) {
    if (item.kind == vantoro::ItemKind::Separator) return [NSMenuItem separatorItem];
    NSString* title = ns_string(vantoro::remove_mnemonics(item.title));
    if (item.kind == vantoro::ItemKind::Submenu) {
        NSMenuItem* native = [[NSMenuItem alloc] initWithTitle:title action:nil keyEquivalent:@""];
        [native setSubmenu:native_menu(item)];
        [native setEnabled:item.enabled];
        return native;
    }
    const vantoro::MenuAction action = vantoro::action_of(item.kind);
    const char* selector = vantoro::appkit_selector(action);
    NSString* key = ns_string(vantoro::appkit_key_character(item.key));
    NSMenuItem* native = nil;
    if (item.kind == vantoro::ItemKind::About && item.about) {
        VantoroAboutItem* about = [[VantoroAboutItem alloc] initWithTitle:title
                                                                   action:@selector(showAbout:)
                                                            keyEquivalent:key];
        about.panelOptions = panel_options(*item.about);
        [about setTarget:about];
        native = about;
    } else {
        // @() is nil only for bytes that are not UTF-8; AppKit's selector names are ASCII.
        NSString* name = selector ? @(selector) : nil;
        native = [[NSMenuItem alloc] initWithTitle:title
                                            action:name ? NSSelectorFromString(name) : nil
                                     keyEquivalent:key];
    }
    [native setKeyEquivalentModifierMask:static_cast<NSEventModifierFlags>(vantoro::appkit_modifier_mask(item.key))];
    [native setEnabled:item.enabled];
    if (item.kind == vantoro::ItemKind::Services) {
        NSMenu* services = [[NSMenu alloc] initWithTitle:title];
        [native setSubmenu:services];
        [[NSApplication sharedApplication] setServicesMenu:services];
    }
    return native;
}

NSMenu* native_menu(const vantoro::MenuItem& submenu) {
    NSMenu* menu = [[NSMenu alloc] initWithTitle:ns_string(vantoro::remove_mnemonics(submenu.title))];
    [menu setAutoenablesItems:NO];  // each item keeps the state it was given
    for (const vantoro::MenuItem& item : submenu.items) [menu addItem:native_item(item)];
    return menu;
}

}  // namespace

namespace vantoro::cocoa {

Result<void> install_menu(const Shell& shell) {
    if (![NSThread isMainThread]) return make_error("menus can only be built on the main thread");
    std::optional<std::string> reported;
    if (NSString* name = [[NSRunningApplication currentApplication] localizedName]) reported = std_string(name);
    const Menu menu = build_default_menu(shell.context, reported);

    NSApplication* app = [NSApplication sharedApplication];
    NSMenu* bar = [[NSMenu alloc] initWithTitle:@""];
    [bar setAutoenablesItems:NO];
    NSMenu* window_menu = nil;
    NSMenu* help_menu = nil;
    for (const MenuItem& submenu : menu.submenus) {
        NSMenuItem* item = native_item(submenu);
        if (!item) return make_error("the menu item " + submenu.title + " could not be created");
        [bar addItem:item];
        if (submenu.id == kWindowMenuId) window_menu = [item submenu];
        if (submenu.id == kHelpMenuId) help_menu = [item submenu];
    }
    [app setMainMenu:bar];
    if (window_menu) [app setWindowsMenu:window_menu];
    if (help_menu) [app setHelpMenu:help_menu];
    return {};
}

}  // namespace vantoro::cocoa
