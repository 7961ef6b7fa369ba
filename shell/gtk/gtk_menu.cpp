// Renders the core's menu model as the application's menu bar and carries out its actions.
// Every decision (items, titles, accelerators, who handles an action) comes from the core.
#include <memory>
#include <vector>

#include "shell/about.h"
#include "shell/default_icon.h"
#include "shell/default_menu.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/menu_linux.h"
#include "shell/menu_title.h"

namespace vantoro::gtk {

namespace {

struct MenuState;

// What one GAction stands for; owned by MenuState, which lives as long as the application.
struct Binding {
    MenuState* state;
    const MenuItem* item;
};

struct MenuState {
    Shell& shell;
    GtkApplication* app;
    Menu menu;
    std::vector<std::unique_ptr<Binding>> bindings;
    GtkWidget* about = nullptr;  // weak: cleared when the dialog goes
};

// The main window when it can take a window action; a minimised one cannot, as there is
// then no key window.
GtkWindow* key_window(GtkApplication* app) {
    GtkWindow* window = gtk_application_get_active_window(app);
    if (!window) return nullptr;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface && GDK_IS_TOPLEVEL(surface) &&
        (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED))
        return nullptr;
    return window;
}

WebKitWebView* focused_webview(GtkApplication* app) {
    GtkWindow* window = key_window(app);
    if (!window) return nullptr;
    for (GtkWidget* w = gtk_root_get_focus(GTK_ROOT(window)); w; w = gtk_widget_get_parent(w))
        if (WEBKIT_IS_WEB_VIEW(w)) return WEBKIT_WEB_VIEW(w);
    return nullptr;
}

const char* editing_command(MenuAction action) {
    switch (action) {
        case MenuAction::Copy: return WEBKIT_EDITING_COMMAND_COPY;
        case MenuAction::Cut: return WEBKIT_EDITING_COMMAND_CUT;
        case MenuAction::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
        case MenuAction::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
        case MenuAction::Undo: return WEBKIT_EDITING_COMMAND_UNDO;
        case MenuAction::Redo: return WEBKIT_EDITING_COMMAND_REDO;
        default: return nullptr;
    }
}

GdkTexture* texture_from(const Icon& icon) {
    GBytes* bytes = g_bytes_new_static(icon.rgba.data(), icon.rgba.size());
    GdkTexture* texture =
        gdk_memory_texture_new(int(icon.width), int(icon.height), GDK_MEMORY_R8G8B8A8, bytes, gsize(icon.width) * 4);
    g_bytes_unref(bytes);
    return texture;
}

void show_about(MenuState& state, const AboutMetadata& metadata) {
    GtkWindow* parent = gtk_application_get_active_window(state.app);
    if (!state.about) {
        GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
        std::optional<std::string> short_version;
        bool has_icon = false;
        for (const AboutOption& option : about_options(metadata)) {
            const std::string* text = std::get_if<std::string>(&option.value);
            switch (option.key) {
                case AboutOptionKey::ApplicationName: gtk_about_dialog_set_program_name(dialog, text->c_str()); break;
                case AboutOptionKey::ApplicationVersion: gtk_about_dialog_set_version(dialog, text->c_str()); break;
                case AboutOptionKey::Version: short_version = *text; break;
                case AboutOptionKey::Copyright: gtk_about_dialog_set_copyright(dialog, text->c_str()); break;
                case AboutOptionKey::Credits: gtk_about_dialog_set_comments(dialog, text->c_str()); break;
                case AboutOptionKey::ApplicationIcon: {
                    GdkTexture* logo = texture_from(std::get<Icon>(option.value));
                    gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(logo));
                    g_object_unref(logo);
                    has_icon = true;
                    break;
                }
            }
        }
        // The build version has no field of its own here; it follows the version.
        if (short_version) {
            const char* version = gtk_about_dialog_get_version(dialog);
            const std::string shown = std::string(version ? version : "") + " (" + *short_version + ")";
            gtk_about_dialog_set_version(dialog, shown.c_str());
        }
        if (!has_icon) {
            GdkTexture* logo = texture_from(Icon{default_window_icon_rgba(), kDefaultIconSize, kDefaultIconSize});
            gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(logo));
            g_object_unref(logo);
        }
        gtk_window_set_hide_on_close(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
        state.about = GTK_WIDGET(dialog);
        g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&state.about));
    }
    if (parent) gtk_window_set_transient_for(GTK_WINDOW(state.about), parent);
    gtk_window_present(GTK_WINDOW(state.about));
}

void toggle_maximized(GtkWindow* w) {
    if (gtk_window_is_maximized(w))
        gtk_window_unmaximize(w);
    else
        gtk_window_maximize(w);
}

void toggle_fullscreen(GtkWindow* w) {
    if (gtk_window_is_fullscreen(w))
        gtk_window_unfullscreen(w);
    else
        gtk_window_fullscreen(w);
}

// Menu choices are carried out here and go nowhere else: no page or bridge hears of them.
void on_activate(GSimpleAction*, GVariant*, gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    MenuState& state = *binding->state;
    const MenuAction action = action_of(binding->item->kind);
    switch (target_of(action)) {
        case ActionTarget::None: return;
        case ActionTarget::FocusedWebView:
            if (WebKitWebView* view = focused_webview(state.app))
                webkit_web_view_execute_editing_command(view, editing_command(action));
            return;
        case ActionTarget::KeyWindow: {
            GtkWindow* w = key_window(state.app);
            if (!w) return;
            if (action == MenuAction::Minimize) gtk_window_minimize(w);
            if (action == MenuAction::Zoom) toggle_maximized(w);
            if (action == MenuAction::ToggleFullScreen) toggle_fullscreen(w);
            // The same path as the close button: the shell's close-request handling decides.
            if (action == MenuAction::CloseWindow) gtk_window_close(w);
            return;
        }
        case ActionTarget::Application:
            if (action == MenuAction::Hide) {
                for (GList* l = gtk_application_get_windows(state.app); l; l = l->next)
                    gtk_window_minimize(GTK_WINDOW(l->data));
            } else if (action == MenuAction::Quit) {
                state.shell.lifecycle->begin_event();
                state.shell.lifecycle->terminate();
            }
            return;
        case ActionTarget::Shell:
            if (binding->item->about) show_about(state, *binding->item->about);
            return;
    }
}

std::string action_name(const MenuItem& item) { return "app." + item.id; }

void add_action(MenuState& state, const MenuItem& item) {
    GSimpleAction* action = g_simple_action_new(item.id.c_str(), nullptr);
    g_simple_action_set_enabled(action, item.enabled);
    state.bindings.push_back(std::make_unique<Binding>(Binding{&state, &item}));
    g_signal_connect(action, "activate", G_CALLBACK(on_activate), state.bindings.back().get());
    g_action_map_add_action(G_ACTION_MAP(state.app), G_ACTION(action));
    g_object_unref(action);

    const std::vector<std::string> accels = linux_accelerators(item);
    std::vector<const char*> ptrs;
    for (const std::string& a : accels) ptrs.push_back(a.c_str());
    ptrs.push_back(nullptr);
    gtk_application_set_accels_for_action(state.app, action_name(item).c_str(), ptrs.data());
}

// GMenu has no enabled flag for a submenu; every submenu of the default menu is enabled.
GMenu* render_submenu(MenuState& state, const MenuItem& submenu) {
    GMenu* out = g_menu_new();
    for (const auto& section : linux_sections(submenu)) {
        GMenu* group = g_menu_new();
        for (const MenuItem* item : section) {
            const std::string label = gtk_mnemonic_label(item->title);
            if (item->kind == ItemKind::Submenu) {
                GMenu* child = render_submenu(state, *item);
                g_menu_append_submenu(group, label.c_str(), G_MENU_MODEL(child));
                g_object_unref(child);
                continue;
            }
            add_action(state, *item);
            g_menu_append(group, label.c_str(), action_name(*item).c_str());
        }
        g_menu_append_section(out, nullptr, G_MENU_MODEL(group));
        g_object_unref(group);
    }
    return out;
}

void install_now(MenuState& state) {
    GMenu* bar = g_menu_new();
    for (const MenuItem& submenu : state.menu.submenus) {
        GMenu* rendered = render_submenu(state, submenu);
        g_menu_append_submenu(bar, gtk_mnemonic_label(submenu.title).c_str(), G_MENU_MODEL(rendered));
        g_object_unref(rendered);
    }
    gtk_application_set_menubar(state.app, G_MENU_MODEL(bar));
    g_object_unref(bar);
}

}  // namespace

void install_menu(GtkApplication* app, Shell& shell) {
    // Linux has no per-process display name of its own; the desktop entry names the
    // application after the package.
    auto* state = new MenuState{shell, app, build_default_menu(shell.context, shell.context.package.name), {}, nullptr};
    g_object_set_data_full(G_OBJECT(app), "vantoro-menu", state, [](gpointer p) {
        auto* s = static_cast<MenuState*>(p);
        if (s->about) g_object_remove_weak_pointer(G_OBJECT(s->about), reinterpret_cast<gpointer*>(&s->about));
        delete s;
    });
    // A menu bar can be set only once the application is registered; startup comes
    // before activate, so the bar exists before the first window.
    if (g_application_get_is_registered(G_APPLICATION(app))) {
        install_now(*state);
        return;
    }
    g_signal_connect(app, "startup", G_CALLBACK(+[](GApplication*, gpointer data) {
                         install_now(*static_cast<MenuState*>(data));
                     }),
                     state);
}

}  // namespace vantoro::gtk
