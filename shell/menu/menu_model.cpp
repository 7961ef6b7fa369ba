/*
 * Gives each kind of menu item its data: action, target, AppKit selector, title and shortcut. The
 * lookups chain, so a kind leads through action_of to target_of and appkit_selector. make_item
 * joins title, shortcut and a fresh identifier into one record, and make_about_item builds on it;
 * make_submenu fills its record directly, with an identifier that find_submenu can look up later.
 * The identifier counter is the only state that outlives a call.
 */
#include "shell/menu/menu_model.h"

#include <atomic>
#include <cstdint>

#include "shell/menu/menu_title.h"

namespace vantoro {

// The counter is one static for the whole process and starts at 1, so the first two calls give
// "menu-item-1" and "menu-item-2". fetch_add hands concurrent callers different numbers, and
// relaxed ordering is enough because no other data depends on it.
std::string generate_menu_id() {
    static std::atomic<std::uint64_t> next{1};
    return "menu-item-" + std::to_string(next.fetch_add(1, std::memory_order_relaxed));
}

// With no default label, compilers can warn when a new kind is missing here. Services shares None
// with separators and submenus though it has a title of its own.
MenuAction action_of(ItemKind kind) {
    switch (kind) {
        case ItemKind::Submenu:
        case ItemKind::Separator:
        case ItemKind::Services: return MenuAction::None;
        case ItemKind::Copy: return MenuAction::Copy;
        case ItemKind::Cut: return MenuAction::Cut;
        case ItemKind::Paste: return MenuAction::Paste;
        case ItemKind::SelectAll: return MenuAction::SelectAll;
        case ItemKind::Undo: return MenuAction::Undo;
        case ItemKind::Redo: return MenuAction::Redo;
        case ItemKind::Minimize: return MenuAction::Minimize;
        case ItemKind::Zoom: return MenuAction::Zoom;
        case ItemKind::FullScreen: return MenuAction::ToggleFullScreen;
        case ItemKind::Hide: return MenuAction::Hide;
        case ItemKind::HideOthers: return MenuAction::HideOthers;
        case ItemKind::CloseWindow: return MenuAction::CloseWindow;
        case ItemKind::Quit: return MenuAction::Quit;
        case ItemKind::About: return MenuAction::About;
    }
    return MenuAction::None;
}

ActionTarget target_of(MenuAction action) {
    switch (action) {
        case MenuAction::None: return ActionTarget::None;
        case MenuAction::Copy:
        case MenuAction::Cut:
        case MenuAction::Paste:
        case MenuAction::SelectAll:
        case MenuAction::Undo:
        case MenuAction::Redo: return ActionTarget::FocusedWebView;
        case MenuAction::Minimize:
        case MenuAction::Zoom:
        case MenuAction::ToggleFullScreen:
        case MenuAction::CloseWindow: return ActionTarget::KeyWindow;
        case MenuAction::Hide:
        case MenuAction::HideOthers:
        case MenuAction::Quit: return ActionTarget::Application;
        case MenuAction::About: return ActionTarget::Shell;
    }
    return ActionTarget::None;
}

// The colon is part of each name, since these AppKit action methods take the sender as their
// argument. Results are string literals, so the caller must not free them, and must test for null
// before use.
const char* appkit_selector(MenuAction action) {
    switch (action) {
        case MenuAction::None:
        case MenuAction::About: return nullptr;
        case MenuAction::Copy: return "copy:";
        case MenuAction::Cut: return "cut:";
        case MenuAction::Paste: return "paste:";
        case MenuAction::SelectAll: return "selectAll:";
        case MenuAction::Undo: return "undo:";
        case MenuAction::Redo: return "redo:";
        case MenuAction::Minimize: return "performMiniaturize:";
        case MenuAction::Zoom: return "performZoom:";
        case MenuAction::ToggleFullScreen: return "toggleFullScreen:";
        case MenuAction::Hide: return "hide:";
        case MenuAction::HideOthers: return "hideOtherApplications:";
        case MenuAction::CloseWindow: return "performClose:";
        case MenuAction::Quit: return "terminate:";
    }
    return nullptr;
}

// menu_name must already have its "&" doubled: "A&&B" gives "Hide A&&B", which remove_mnemonics
// turns into "Hide A&B".
std::string default_title(ItemKind kind, std::string_view menu_name) {
    switch (kind) {
        case ItemKind::Submenu:
        case ItemKind::Separator: return {};
        case ItemKind::Copy: return "&Copy";
        case ItemKind::Cut: return "Cu&t";
        case ItemKind::Paste: return "&Paste";
        case ItemKind::SelectAll: return "Select &All";
        case ItemKind::Undo: return "Undo";
        case ItemKind::Redo: return "Redo";
        case ItemKind::Minimize: return "&Minimize";
        case ItemKind::Zoom: return "Zoom";
        case ItemKind::FullScreen: return "Toggle Full Screen";
        case ItemKind::Hide: return titled_with_name("Hide", menu_name);
        case ItemKind::HideOthers: return "Hide Others";
        case ItemKind::CloseWindow: return "C&lose Window";
        case ItemKind::Quit: return titled_with_name("Quit", menu_name);
        case ItemKind::About: return titled_with_name("About", menu_name);
        case ItemKind::Services: return "Services";
    }
    return {};
}

// Some pairs differ by modifiers alone: Undo and Redo share 'z', Hide and Hide Others share 'h'.
// Kinds such as Zoom and About fall to the default and get no shortcut, as would a newly added
// kind.
std::optional<KeyEquivalent> default_key(ItemKind kind) {
    constexpr Modifier cmd = Modifier::Super;
    switch (kind) {
        case ItemKind::Copy: return KeyEquivalent{'c', cmd};
        case ItemKind::Cut: return KeyEquivalent{'x', cmd};
        case ItemKind::Paste: return KeyEquivalent{'v', cmd};
        case ItemKind::SelectAll: return KeyEquivalent{'a', cmd};
        case ItemKind::Undo: return KeyEquivalent{'z', cmd};
        case ItemKind::Redo: return KeyEquivalent{'z', cmd | Modifier::Shift};
        case ItemKind::Minimize: return KeyEquivalent{'m', cmd};
        case ItemKind::FullScreen: return KeyEquivalent{'f', cmd | Modifier::Control};
        case ItemKind::Hide: return KeyEquivalent{'h', cmd};
        case ItemKind::HideOthers: return KeyEquivalent{'h', cmd | Modifier::Alt};
        case ItemKind::CloseWindow: return KeyEquivalent{'w', cmd};
        case ItemKind::Quit: return KeyEquivalent{'q', cmd};
        default: return std::nullopt;
    }
}

MenuItem make_item(ItemKind kind, std::string_view menu_name, std::optional<std::string> title) {
    MenuItem item;
    item.kind = kind;
    item.id = generate_menu_id();
    // The test is whether a title was passed, so an empty string from the caller still replaces
    // the default.
    item.title = title ? std::move(*title) : default_title(kind, menu_name);
    item.key = default_key(kind);
    return item;
}

MenuItem make_about_item(std::string_view menu_name, AboutMetadata about) {
    MenuItem item = make_item(ItemKind::About, menu_name);
    item.about = std::move(about);
    return item;
}

// A given identifier is used as it is, with no check for duplicates. key stays empty and enabled
// stays true from MenuItem's defaults.
MenuItem make_submenu(std::string title, std::vector<MenuItem> items, std::optional<std::string> id) {
    MenuItem menu;
    menu.kind = ItemKind::Submenu;
    menu.id = id ? std::move(*id) : generate_menu_id();
    menu.title = std::move(title);
    menu.items = std::move(items);
    return menu;
}

// Looks at the top level only and returns the first match. The pointer leads into menu.submenus,
// so changing that vector or destroying the menu can leave it dangling.
const MenuItem* find_submenu(const Menu& menu, std::string_view id) {
    for (const MenuItem& m : menu.submenus)
        if (m.kind == ItemKind::Submenu && m.id == id) return &m;
    return nullptr;
}

}  // namespace vantoro
