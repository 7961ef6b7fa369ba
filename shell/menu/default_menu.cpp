/*
 * Builds the fallback menu as a tree of submenus from the package data and the reported
 * application name. Each submenu is made on its own first, and the order in the bar is fixed only
 * when they are gathered at the end.
 */
#include "shell/menu/default_menu.h"

#include <string>

#include "shell/menu/about.h"
#include "shell/menu/menu_title.h"

namespace vantoro {

Menu build_default_menu(const Context& context, std::optional<std::string_view> reported_app_name) {
    // This name goes into the items, while the application submenu's title comes from the package
    // name, so the two can differ.
    const std::string name = menu_application_name(reported_app_name);
    auto item = [&](ItemKind kind) { return make_item(kind, name); };
    const auto sep = [&] { return item(ItemKind::Separator); };

    AboutMetadata about = about_metadata(context.package, context.config);

    // Window and Help are given ids, unlike the other submenus; Help has no items, so its id and
    // title are all it carries.
    MenuItem window = make_submenu(
        "Window", {item(ItemKind::Minimize), item(ItemKind::Zoom), sep(), item(ItemKind::CloseWindow)}, kWindowMenuId);
    MenuItem help = make_submenu("Help", {}, kHelpMenuId);
    MenuItem application = make_submenu(context.package.name,
                                        {make_about_item(name, std::move(about)), sep(), item(ItemKind::Services),
                                         sep(), item(ItemKind::Hide), item(ItemKind::HideOthers), sep(),
                                         item(ItemKind::Quit)});
    MenuItem file = make_submenu("File", {item(ItemKind::CloseWindow)});
    MenuItem edit = make_submenu("Edit", {item(ItemKind::Undo), item(ItemKind::Redo), sep(), item(ItemKind::Cut),
                                          item(ItemKind::Copy), item(ItemKind::Paste), item(ItemKind::SelectAll)});
    MenuItem view = make_submenu("View", {item(ItemKind::FullScreen)});

    Menu menu;
    // This list sets the order in the bar, whatever the order of construction above.
    menu.submenus = {std::move(application), std::move(file), std::move(edit),
                     std::move(view),        std::move(window), std::move(help)};
    return menu;
}

}  // namespace vantoro
