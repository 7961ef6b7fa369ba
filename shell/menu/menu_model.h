#pragma once
// The application menu as plain data: submenus and standard items that each back end
// walks once into its native menu.
#include <optional>
#include <string>
#include <vector>

#include "shell/menu/about.h"
#include "shell/menu/menu_key_equivalent.h"

namespace vantoro {

enum class ItemKind {
    Submenu,
    Separator,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Undo,
    Redo,
    Minimize,
    Zoom,
    FullScreen,
    Hide,
    HideOthers,
    CloseWindow,
    Quit,
    About,
    Services,
};

// What choosing an item does; back ends map these to their native actions.
enum class MenuAction {
    None,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Undo,
    Redo,
    Minimize,
    Zoom,
    ToggleFullScreen,
    Hide,
    HideOthers,
    CloseWindow,
    Quit,
    About,
};

// Who carries an action out: the focused web view, the key window, the application, or
// the shell itself (About only). No action reaches pages.
enum class ActionTarget { None, FocusedWebView, KeyWindow, Application, Shell };

// Fixed identifiers by which installation finds the window and help submenus. Generated
// identifiers always contain a digit, so they never equal these.
inline constexpr const char* kWindowMenuId = "window-menu";
inline constexpr const char* kHelpMenuId = "help-menu";

// A new identifier, unique within the process ("menu-item-<n>").
std::string generate_menu_id();

// A submenu (kind Submenu, with items) or a standard item (any other kind).
struct MenuItem {
    ItemKind kind = ItemKind::Separator;
    std::string id;
    std::string title;  // may hold "&" mnemonic markers
    std::optional<KeyEquivalent> key;
    bool enabled = true;
    std::optional<AboutMetadata> about;  // about items only
    std::vector<MenuItem> items;         // submenus only
};

// The menu bar: top-level submenus, left to right.
struct Menu {
    std::vector<MenuItem> submenus;
};

MenuAction action_of(ItemKind kind);
ActionTarget target_of(MenuAction action);
// The AppKit selector sent to the first responder; null for None and About.
const char* appkit_selector(MenuAction action);

// The kind's default title; `menu_name` is the application name from
// menu_application_name() (used by Hide, Quit and About).
std::string default_title(ItemKind kind, std::string_view menu_name);
std::optional<KeyEquivalent> default_key(ItemKind kind);

// A standard item with the kind's default title (unless one is given), default key
// equivalent, enabled, with a generated identifier.
MenuItem make_item(ItemKind kind, std::string_view menu_name, std::optional<std::string> title = std::nullopt);
MenuItem make_about_item(std::string_view menu_name, AboutMetadata about);
MenuItem make_submenu(std::string title, std::vector<MenuItem> items, std::optional<std::string> id = std::nullopt);

// The top-level submenu with this identifier, if any.
const MenuItem* find_submenu(const Menu& menu, std::string_view id);

}  // namespace vantoro
