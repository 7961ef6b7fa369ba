// Renders the core's menu model as the application's menu bar and carries out its actions.
// Every decision (items, titles, accelerators, who handles an action) comes from the core.
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/menu/about.h"
#include "shell/menu/default_menu.h"
#include "shell/gtk/gtk_webview.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/menu/menu_linux.h"
#include "shell/menu/menu_title.h"

namespace vantoro::gtk {

namespace {

struct MenuState;

// What one GAction stands for; owned by MenuState, which lives as long as the application.
struct Binding {
    MenuState* state;
    const MenuItem* item;
};

// One key equivalent of an item, matched the way GTK matches its own shortcuts.
struct KeyBinding {
    GObjectPtr<GtkShortcutTrigger> trigger;
    Binding* binding;
};

struct MenuState {
    Shell& shell;
    NativeEvents& events;
    GtkApplication* app;
    Menu menu;
    std::vector<std::unique_ptr<Binding>> bindings;
    std::vector<KeyBinding> keys;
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

GObjectPtr<GdkTexture> texture_from(const Icon& icon) {
    const std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(
        g_bytes_new_static(icon.rgba.data(), icon.rgba.size()), g_bytes_unref);
    return GObjectPtr<GdkTexture>::adopt(gdk_memory_texture_new(int(icon.width), int(icon.height), GDK_MEMORY_R8G8B8A8,
                                                                bytes.get(), gsize(icon.width) * 4));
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
                    gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(texture_from(std::get<Icon>(option.value)).get()));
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
        // GTK's panel has no logo of its own; without the application's icon it shows ours.
        if (!has_icon) {
            const Icon fallback = state.shell.context.default_window_icon();
            if (!fallback.rgba.empty()) {
                gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(texture_from(fallback).get()));
            }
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
                state.events([](Lifecycle& l) { l.terminate(); });
            }
            return;
        case ActionTarget::Shell:
            if (binding->item->about) show_about(state, *binding->item->about);
            return;
    }
}

std::string action_name(const MenuItem& item) { return "app." + item.id; }

// Key equivalents are not GTK application accelerators: those run before the focused
// widget sees the key, so a page could never see or cancel them.
void add_action(MenuState& state, const MenuItem& item) {
    const auto action = GObjectPtr<GSimpleAction>::adopt(g_simple_action_new(item.id.c_str(), nullptr));
    g_simple_action_set_enabled(action.get(), item.enabled);
    state.bindings.push_back(std::make_unique<Binding>(Binding{&state, &item}));
    g_signal_connect(action.get(), "activate", G_CALLBACK(on_activate), state.bindings.back().get());
    g_action_map_add_action(G_ACTION_MAP(state.app), G_ACTION(action.get()));
    for (const std::string& accel : linux_accelerators(item))
        if (auto trigger = GObjectPtr<GtkShortcutTrigger>::adopt(gtk_shortcut_trigger_parse_string(accel.c_str())))
            state.keys.push_back(KeyBinding{std::move(trigger), state.bindings.back().get()});
}

Binding* binding_for_key(MenuState& state, GdkEvent* event) {
    if (!event) return nullptr;
    for (const KeyBinding& k : state.keys)
        if (gtk_shortcut_trigger_trigger(k.trigger.get(), event, FALSE) == GDK_KEY_MATCH_EXACT) return k.binding;
    return nullptr;
}

// The controller of the web view that has the window's focus, if one has it.
WebViewController* focused_controller(GtkWindow* window) {
    for (GtkWidget* w = gtk_root_get_focus(GTK_ROOT(window)); w; w = gtk_widget_get_parent(w))
        if (WEBKIT_IS_WEB_VIEW(w)) return controller_of(WEBKIT_WEB_VIEW(w));
    return nullptr;
}

// The engine hands an unhandled key back as the same event: its time and key code.
std::uint64_t stamp_of(GdkEvent* event) {
    return (std::uint64_t(gdk_event_get_time(event)) << 32) | gdk_key_event_get_keycode(event);
}

// Before the focused widget: the core says whether a key equivalent goes on to the page.
gboolean on_key_captured(GtkEventControllerKey* controller, guint, guint, GdkModifierType, gpointer data) {
    auto* state = static_cast<MenuState*>(data);
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    Binding* binding = binding_for_key(*state, event);
    if (!binding) return FALSE;
    GtkWindow* window = GTK_WINDOW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller)));
    return route_key_equivalent(focused_controller(window), stamp_of(event),
                                [binding] { on_activate(nullptr, nullptr, binding); }) == KeyRoute::Handled;
}

// After the focused widget: the engine re-sends a key the page left alone through the
// window, and the web view lets it pass this time.
gboolean on_key_handed_back(GtkEventControllerKey* controller, guint, guint, GdkModifierType, gpointer) {
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    GtkWindow* window = GTK_WINDOW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller)));
    WebViewController* page = focused_controller(window);
    return page && event && page->key_handed_back(stamp_of(event));
}

void watch_keys(MenuState& state, GtkWindow* window) {
    GtkEventController* before = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(before, GTK_PHASE_CAPTURE);
    g_signal_connect(before, "key-pressed", G_CALLBACK(on_key_captured), &state);
    gtk_widget_add_controller(GTK_WIDGET(window), before);
    GtkEventController* after = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(after, GTK_PHASE_BUBBLE);
    g_signal_connect(after, "key-pressed", G_CALLBACK(on_key_handed_back), &state);
    gtk_widget_add_controller(GTK_WIDGET(window), after);
}

// GMenu has no enabled flag for a submenu; every submenu of the default menu is enabled.
GObjectPtr<GMenu> render_submenu(MenuState& state, const MenuItem& submenu) {
    auto out = GObjectPtr<GMenu>::adopt(g_menu_new());
    for (const auto& section : linux_sections(submenu)) {
        const auto group = GObjectPtr<GMenu>::adopt(g_menu_new());
        for (const MenuItem* item : section) {
            const std::string label = gtk_mnemonic_label(item->title);
            if (item->kind == ItemKind::Submenu) {
                g_menu_append_submenu(group.get(), label.c_str(), G_MENU_MODEL(render_submenu(state, *item).get()));
                continue;
            }
            add_action(state, *item);
            const auto entry = GObjectPtr<GMenuItem>::adopt(g_menu_item_new(label.c_str(), action_name(*item).c_str()));
            // Shown beside the label; the key itself is handled by watch_keys.
            if (const std::vector<std::string> accels = linux_accelerators(*item); !accels.empty())
                g_menu_item_set_attribute(entry.get(), "accel", "s", accels.front().c_str());
            g_menu_append_item(group.get(), entry.get());
        }
        g_menu_append_section(out.get(), nullptr, G_MENU_MODEL(group.get()));
    }
    return out;
}

void install_now(MenuState& state) {
    const auto bar = GObjectPtr<GMenu>::adopt(g_menu_new());
    for (const MenuItem& submenu : state.menu.submenus)
        g_menu_append_submenu(bar.get(), gtk_mnemonic_label(submenu.title).c_str(),
                              G_MENU_MODEL(render_submenu(state, submenu).get()));
    gtk_application_set_menubar(state.app, G_MENU_MODEL(bar.get()));
}

}  // namespace

void install_menu(GtkApplication* app, Shell& shell, NativeEvents& events) {
    // Linux has no per-process display name of its own; the desktop entry names the
    // application after the package.
    auto* state = new MenuState{shell, events, app,    build_default_menu(shell.context, shell.context.package.name),
                                {},    {},     nullptr};
    g_object_set_data_full(G_OBJECT(app), "vantoro-menu", state, [](gpointer p) {
        auto* s = static_cast<MenuState*>(p);
        if (s->about) g_object_remove_weak_pointer(G_OBJECT(s->about), reinterpret_cast<gpointer*>(&s->about));
        delete s;
    });
    // Every window of the application hears the key equivalents.
    g_signal_connect(app, "window-added", G_CALLBACK(+[](GtkApplication*, GtkWindow* window, gpointer data) {
                         watch_keys(*static_cast<MenuState*>(data), window);
                     }),
                     state);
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
