/*
 * Builds the list of command permissions from literal tables, one group at a time. make_group
 * turns a list of command names into an allow and a deny permission for each, plus a default set
 * that names the allow permissions of a second list. build_permission_catalogue calls it for the
 * groups that have commands and fills core by hand, because that group only refers to the default
 * sets of the others. The result owns copies of all the names and is returned by value.
 */
#include "bridge/permission_catalogue.h"

#include <algorithm>
#include <initializer_list>

namespace vantoro {
namespace {

using Names = std::initializer_list<const char*>;

// Identifiers have hyphens where commands have underscores: set_app_theme becomes set-app-theme.
// The name is taken by value, so the caller's string is untouched.
std::string kebab(std::string name) {
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// Every name in defaults must also be in commands. The two lists are not compared here, and an
// extra name would put an identifier in the default set with no permission behind it.
PermissionGroup make_group(Names commands, Names defaults) {
    PermissionGroup group;
    // The order of commands does not matter, since the map sorts by identifier, and a repeated
    // name adds nothing because emplace keeps the first entry.
    for (const char* command : commands) {
        const std::string id = kebab(command);
        // Only the identifier is rewritten; the command inside keeps its underscores. app_hide
        // gives allow-app-hide, whose commands_allow holds app_hide.
        group.permissions.emplace("allow-" + id, Permission{"allow-" + id, {command}, {}});
        group.permissions.emplace("deny-" + id, Permission{"deny-" + id, {}, {command}});
    }
    PermissionSet set{"default", "", {}};
    // Unlike the map, the set keeps the order of its list. The identifiers are bare, without the
    // group name, so they are to be read within this group.
    for (const char* command : defaults) set.permissions.push_back("allow-" + kebab(command));
    group.default_set = std::move(set);
    return group;
}

}  // namespace

PermissionCatalogue build_permission_catalogue() {
    PermissionCatalogue catalogue;
    auto& groups = catalogue.groups;

    PermissionGroup core;
    // core has no permissions of its own. Its entries carry the group name as well:
    // core:path:default is the set default of the group core:path. All nine groups below are
    // listed, and a new one stays out of this set until it is added here.
    core.default_set = PermissionSet{"default", "",
                                     {"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}};
    groups.emplace("core", std::move(core));

    // Sixteen commands make 32 permissions, and eight of the commands are in the default set.
    // Those left out include exit, app_hide, app_show, remove_data_store and set_app_theme, which
    // need a grant of their own.
    groups.emplace("core:app",
                   make_group({"app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
                               "fetch_data_store_identifiers", "identifier", "name", "register_listener",
                               "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
                               "supports_multiple_windows", "shell_version", "version"},
                              {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener",
                               "remove_listener", "supports_multiple_windows"}));
    // All four commands are defaults; the second list differs only in order, which shows in the
    // default set and nowhere else.
    groups.emplace("core:event", make_group({"emit", "emit_to", "listen", "unlisten"},
                                            {"listen", "unlisten", "emit", "emit_to"}));
    groups.emplace("core:image", make_group({"from_bytes", "from_path", "new", "rgba", "size"},
                                            {"new", "from_bytes", "from_path", "rgba", "size"}));
    // All 22 commands are defaults. One added to the first list alone would get its permissions
    // but stay outside the default set.
    groups.emplace("core:menu",
                   make_group({"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                               "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                               "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                               "set_checked", "set_enabled", "set_icon", "set_text", "text"},
                              {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
                               "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text",
                               "is_enabled", "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
                               "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"}));
    groups.emplace("core:path",
                   make_group({"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                               "resolve_directory"},
                              {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
                               "is_absolute"}));
    // This makes allow-close and deny-close, and core:window makes the same two identifiers for
    // its own close. They do not clash because permissions are stored per group.
    groups.emplace("core:resources", make_group({"close"}, {"close"}));
    // All twelve commands are defaults, those that change or remove a tray icon as well as the
    // lookup.
    groups.emplace("core:tray",
                   make_group({"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                               "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                               "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
                              {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
                               "set_visible", "set_temp_dir_path", "set_icon_as_template",
                               "set_icon_with_as_template", "set_show_menu_on_left_click"}));
    // Only four of the 18 commands are defaults: three lookups and internal_toggle_devtools.
    // Creating, closing, moving, printing or clearing browsing data has to be granted by name.
    groups.emplace("core:webview",
                   make_group({"clear_all_browsing_data", "create_webview", "create_webview_window",
                               "get_all_webviews", "internal_toggle_devtools", "print", "reparent",
                               "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
                               "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
                               "webview_hide", "webview_position", "webview_show", "webview_size"},
                              {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}));
    // The defaults are the queries plus internal_toggle_maximize. The similarly named
    // toggle_maximize is not among them, nor are close, destroy, start_dragging or the commands
    // starting with set_.
    groups.emplace(
        "core:window",
        make_group(
            {"activity_name", "available_monitors", "center", "close", "create", "current_monitor",
             "cursor_position", "destroy", "get_all_windows", "hide", "inner_position", "inner_size",
             "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
             "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
             "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position",
             "outer_size", "primary_monitor", "request_user_attention", "scale_factor", "scene_identifier",
             "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
             "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
             "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
             "set_focus", "set_focusable", "set_fullscreen", "set_fullscreen_on_monitor", "set_icon",
             "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size", "set_minimizable",
             "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable", "set_shadow",
             "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme",
             "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
             "start_resize_dragging", "theme", "title", "toggle_maximize", "unmaximize", "unminimize"},
            {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
             "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
             "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title",
             "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position",
             "theme", "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"}));
    return catalogue;
}

}  // namespace vantoro
