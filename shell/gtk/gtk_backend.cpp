// Translates application and window signals into lifecycle reports, and a WindowPlan into a window and web view.
#include "shell/gtk/gtk_backend.h"

#include <gdk/x11/gdkx.h>
#include <glib-unix.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "shell/gtk/gtk_desktop_identity.h"
#include "shell/gtk/gtk_main_loop.h"
#include "shell/gtk/gtk_renderer.h"
#include "shell/linux/desktop_identity.h"
#include "shell/linux/languages.h"
#include "shell/linux/cookie_database.h"

namespace vantoro::gtk {

struct GtkBackend::Window {
    GtkBackend* backend = nullptr;
    WindowId id = 0;
    std::unique_ptr<WebViewHost> host;
    GtkWindow* window = nullptr;
    std::optional<Point> position;
    Point size;  // of the content
};

GtkBackend::GtkBackend(GtkOptions options) : options_(std::move(options)) {}

GtkBackend::~GtkBackend() {
    for (const guint source : signal_sources_) g_source_remove(source);
}

WebViewHost* GtkBackend::host(WindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second->host.get();
}

Result<void> GtkBackend::construct(Shell& shell) {
    shell_ = &shell;
    renderer_ = apply_renderer_choice();
    GApplicationFlags flags = G_APPLICATION_HANDLES_OPEN;
    if (options_.non_unique) flags = GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE);
    const DesktopIdentity identity = desktop_identity(shell.context);
    app_ = GObjectPtr<GtkApplication>::adopt(gtk_application_new(identity.application_id.c_str(), flags));
    if (!app_) return make_error("cannot create the application object");
    events_ = std::make_unique<NativeEvents>(*shell.lifecycle);
    g_signal_connect(app_.get(), "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(app_.get(), "open", G_CALLBACK(on_open), this);
    for (const int signal : termination_signals())
        signal_sources_.push_back(g_unix_signal_add(signal, on_termination_signal, this));
    install_menu(app_.get(), shell, *events_);
    return {};
}

// The system asks the program to end: the same terminate path as Quit.
gboolean GtkBackend::on_termination_signal(gpointer self) {
    (*static_cast<GtkBackend*>(self)->events_)([](Lifecycle& l) { l.terminate(); });
    return G_SOURCE_CONTINUE;
}

// The native loop is held so that only the shell's exit rule ends it.
Result<int> GtkBackend::run(Shell& shell) {
    name_the_process(desktop_identity(shell.context));
    char arg0[] = "vantoro";
    char* argv[] = {arg0, nullptr};
    g_application_run(G_APPLICATION(app_.get()), 1, argv);
    shell.lifecycle->exit();
    end_process_work();
    windows_.clear();
    if (run_error_) return *run_error_;
    return shell.lifecycle->exit_code().value_or(0);
}

void GtkBackend::launch() {
    if (!held_) {
        held_ = true;
        g_application_hold(G_APPLICATION(app_.get()));
    }
    // Windows show the icon installed under the identifier (the desktop entry's Icon).
    gtk_window_set_default_icon_name(shell_->context.config.identifier.c_str());
    name_every_window(desktop_identity(shell_->context));
    (*events_)([this](Lifecycle& l) {
        if (Result<void> ready = l.ready(); !ready) {
            run_error_ = ready.error();
            g_application_quit(G_APPLICATION(app_.get()));
        }
    });
}

void GtkBackend::on_activate(GtkApplication*, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    if (!b->shell_->lifecycle->launched()) {
        b->launch();
        return;
    }
    // A second launch: the running window comes forward (it creates nothing).
    bool visible = false;
    for (auto& [id, w] : b->windows_) {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(w->window));
        const bool minimised = surface && GDK_IS_TOPLEVEL(surface) &&
                               (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
        visible = visible || window_is_visible(gtk_widget_get_visible(GTK_WIDGET(w->window)), minimised);
    }
    (*b->events_)([b, visible](Lifecycle& l) {
        for (const WindowId id : l.launched_again(visible)) {
            auto it = b->windows_.find(id);
            if (it == b->windows_.end() || !it->second->window) continue;
            gtk_window_unminimize(it->second->window);
            gtk_window_present(it->second->window);
        }
    });
}

void GtkBackend::on_open(GApplication*, GFile** files, gint n, const gchar*, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    if (!b->shell_->lifecycle->launched()) b->launch();
    std::vector<std::string> urls;
    for (gint i = 0; i < n; ++i) {
        const std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(files[i]), g_free);
        urls.emplace_back(uri.get());
    }
    (*b->events_)([&urls](Lifecycle& l) { l.opened_urls(std::move(urls)); });
}

void GtkBackend::stop_loop() {
    if (held_) {
        held_ = false;
        g_application_release(G_APPLICATION(app_.get()));
    }
    g_application_quit(G_APPLICATION(app_.get()));
}

std::optional<MonitorInfo> GtkBackend::primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;  // Wayland places windows itself
    GdkMonitor* monitor = gdk_x11_display_get_primary_monitor(display);
    if (!monitor) return std::nullopt;
    GdkRectangle area{}, geometry{};
    gdk_x11_monitor_get_workarea(monitor, &area);
    gdk_monitor_get_geometry(monitor, &geometry);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    return MonitorInfo{area.x * scale, area.y * scale, area.width * scale, area.height * scale,
                       double(scale), double(geometry.height)};
}

namespace {

// The position goes to the window manager as a program-specified position of the client
// window itself (static gravity), so managers that place windows themselves keep it.
void hint_x11_position(GdkSurface* surface, Point position) {
    Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    const ::Window xid = gdk_x11_surface_get_xid(surface);
    const int scale = gdk_surface_get_scale_factor(surface);
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    if (!XGetWMNormalHints(xdisplay, xid, hints, &supplied)) hints->flags = 0;
    hints->flags |= PPosition | PWinGravity;
    hints->x = int(position.x * scale);
    hints->y = int(position.y * scale);
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(xdisplay, xid, hints);
    XFree(hints);
}

// The later request may find the window closed: a request on a gone X window is an error
// GDK would end the process on, so none is sent to a destroyed surface and any is ignored.
void move_x11_window(GdkSurface* surface, Point position) {
    if (gdk_surface_is_destroyed(surface)) return;
    GdkDisplay* display = gdk_surface_get_display(surface);
    const int scale = gdk_surface_get_scale_factor(surface);
    gdk_x11_display_error_trap_push(display);
    XMoveWindow(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface), int(position.x * scale),
                int(position.y * scale));
    gdk_x11_display_error_trap_pop_ignored(display);
}

// A weak reference that a job of the main loop can hold.
struct WeakSurface {
    explicit WeakSurface(GdkSurface* surface) { g_weak_ref_init(&ref, surface); }
    ~WeakSurface() { g_weak_ref_clear(&ref); }
    WeakSurface(const WeakSurface&) = delete;
    WeakSurface& operator=(const WeakSurface&) = delete;
    GObjectPtr<GdkSurface> get() {
        return GObjectPtr<GdkSurface>::adopt(static_cast<GdkSurface*>(g_weak_ref_get(&ref)));
    }
    GWeakRef ref;
};

void on_x11_surface_mapped(GdkSurface* s, GParamSpec*, gpointer data) {
    if (!gdk_surface_get_mapped(s)) return;
    const Point* p = static_cast<const Point*>(data);
    move_x11_window(s, *p);
    // A manager still busy placing the window may act on the first request before its
    // own placement: ask once more a moment later.
    run_after(std::chrono::milliseconds(250), [surface = std::make_shared<WeakSurface>(s), position = *p] {
        if (GObjectPtr<GdkSurface> again = surface->get()) move_x11_window(again.get(), position);
    });
    g_signal_handlers_disconnect_by_func(s, reinterpret_cast<gpointer>(on_x11_surface_mapped), data);
}

void place_x11_window(GtkWidget* widget, const Point* position) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
    hint_x11_position(surface, *position);
    move_x11_window(surface, *position);
    // GDK rewrites the size hints at each layout, without a position, and may do so before
    // the window manager has read them: the hint goes back with every rewrite, and once the
    // window is mapped the position is asked for again (honoured with static gravity).
    g_signal_connect(surface, "layout", G_CALLBACK(+[](GdkSurface* s, int, int, gpointer data) {
                         hint_x11_position(s, *static_cast<const Point*>(data));
                     }),
                     const_cast<Point*>(position));
    g_signal_connect(surface, "notify::mapped", G_CALLBACK(on_x11_surface_mapped), const_cast<Point*>(position));
}

// Heights of what the window stacks around its content (menu bar, a client-side title
// bar), measured once the window has decided how it is decorated.
double chrome_height(GtkWindow* window, GtkWidget* content, int width) {
    int total = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(window)); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (child == content || !gtk_widget_get_visible(child)) continue;
        int natural = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, width, nullptr, &natural, nullptr, nullptr);
        total += natural;
    }
    return total;
}

std::vector<std::string> locale_language_names() {
    std::vector<std::string> names;
    for (const gchar* const* n = g_get_language_names(); *n; ++n) names.emplace_back(*n);
    return names;
}

std::string data_path(const std::string& chosen, const char* base, const std::string& identifier) {
    if (!chosen.empty()) return chosen;
    const std::unique_ptr<gchar, decltype(&g_free)> path(g_build_filename(base, identifier.c_str(), nullptr), g_free);
    return path.get();
}

// The whole application is dark when the window asks for it: GTK widgets and the page's
// prefers-color-scheme follow this setting, not the desktop's.
void apply_theme(const std::optional<Theme>& theme) {
    if (theme)
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", *theme == Theme::Dark, nullptr);
}

// The menu bar is built when the window is asked to show it: see create_window.
GtkWindow* make_native_window(GtkApplication* app, const WindowPlan& plan) {
    GtkWidget* window =
        GTK_WIDGET(g_object_new(GTK_TYPE_APPLICATION_WINDOW, "application", app, "show-menubar", FALSE, nullptr));
    if (!window) return nullptr;
    gtk_window_set_title(GTK_WINDOW(window), plan.title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(window), plan.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), plan.decorations);
    gtk_window_set_deletable(GTK_WINDOW(window), plan.closable);
    return GTK_WINDOW(window);
}

// What the web view is made from, made before it: the network session (website data),
// the web context (schemes, languages) and the content manager (scripts, messages).
struct EngineParts {
    GObjectPtr<WebKitNetworkSession> session;
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitUserContentManager> content;
};

EngineParts make_engine_parts(const WebViewSettings& settings, const std::string& data_dir,
                              const std::string& cache_dir) {
    EngineParts parts;
    if (settings.persistent_data) {
        // A damaged cookie file is moved aside before the session opens it.
        const std::string cookie_file = data_dir + "/" + settings.cookie_file;
        check_cookie_database(cookie_file);
        parts.session =
            GObjectPtr<WebKitNetworkSession>::adopt(webkit_network_session_new(data_dir.c_str(), cache_dir.c_str()));
        webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(parts.session.get()),
                                                     cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    } else {
        parts.session = GObjectPtr<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
    }
    parts.context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
    const std::vector<std::string> languages = preferred_languages(locale_language_names());
    std::vector<const gchar*> language_ptrs;
    for (const std::string& l : languages) language_ptrs.push_back(l.c_str());
    language_ptrs.push_back(nullptr);
    webkit_web_context_set_preferred_languages(parts.context.get(), language_ptrs.data());
    parts.content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    return parts;
}

GObjectPtr<WebKitSettings> engine_settings(const WebViewSettings& in, const RendererChoice& renderer) {
    auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    WebKitSettings* s = settings.get();
    webkit_settings_set_enable_javascript(s, in.javascript);
    webkit_settings_set_media_playback_requires_user_gesture(s, !in.autoplay_without_gesture);
    webkit_settings_set_enable_fullscreen(s, in.element_full_screen);
    webkit_settings_set_enable_tabs_to_links(s, in.tab_focuses_links);
    webkit_settings_set_enable_developer_extras(s, in.developer_extras);
    webkit_settings_set_enable_back_forward_navigation_gestures(s, in.back_forward_gestures);
    // Picture in picture and link previews are not WebKitGTK settings.
    apply_renderer_choice(renderer, s);
    return settings;
}

WebKitWebView* make_webview(const EngineParts& parts, WebKitSettings* settings) {
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.context.get(), "network-session",
                                        parts.session.get(), "user-content-manager", parts.content.get(), "settings",
                                        settings, nullptr));
}

// The web view fills the window; the minimum applies to the content area, which it is.
void fill_window(GtkWindow* window, GtkWidget* webview, const WindowPlan& plan) {
    gtk_widget_set_size_request(webview, int(plan.min_width.value_or(0)), int(plan.min_height.value_or(0)));
    gtk_widget_set_hexpand(webview, TRUE);
    gtk_widget_set_vexpand(webview, TRUE);
    gtk_window_set_child(window, webview);
}

void show_window(GtkWindow* window, const WindowPlan& plan) {
    if (plan.visible && plan.focus) {
        gtk_window_present(window);
    } else if (plan.visible) {
        gtk_widget_set_visible(GTK_WIDGET(window), TRUE);  // shown, not raised or activated
    }
}

}  // namespace

// Schemes, bridge and scripts go into the engine's parts before the web view exists, so
// they are there for its first request; the events are hooked up once it does.
void GtkBackend::attach_before_webview(WebViewHost& host) {
    install_app_scheme(host);
    install_ipc_scheme(host);
    install_script_messages(host);
    install_page_scripts(host);
}

void GtkBackend::attach_after_webview(WebViewHost& host) {
    install_navigation(host);
    install_downloads(host);
    install_ui(host);
    install_drag(host);
    install_mouse(host);
}

// The toolkit's size covers the menu bar and a client-side title bar; they are added to the
// window once it is realized (decorations are decided then), so the content keeps the
// planned size. The position, if planned, is asked for then too.
void GtkBackend::size_and_place(Window& w, const WindowPlan& plan) {
    GtkWidget* window = GTK_WIDGET(w.window);
    w.size = Point{plan.width, plan.height};
    w.position = plan.position;
    g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                         auto* win = static_cast<Window*>(data);
                         GtkWidget* content = GTK_WIDGET(win->host->webview);
                         const Point size = window_size_with_chrome(
                             win->size, Point{0, chrome_height(GTK_WINDOW(widget), content, int(win->size.x))});
                         gtk_window_set_default_size(GTK_WINDOW(widget), int(size.x), int(size.y));
                     }),
                     &w);
    if (w.position) {
        g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                             auto* win = static_cast<Window*>(data);
                             if (win->position) place_x11_window(widget, &*win->position);
                         }),
                         &w);
    }
}

Result<WindowId> GtkBackend::create_window(const WindowPlan& plan) {
    if (options_.fail_window_creation) return make_error("the web view could not be created");
    apply_theme(plan.theme);

    auto w = std::make_unique<Window>();
    w->backend = this;
    w->id = next_id_++;
    w->window = make_native_window(app_.get(), plan);
    if (!w->window) return make_error("the native window could not be created");

    const std::string& identifier = shell_->context.config.identifier;
    const std::string data_dir = data_path(options_.data_dir, g_get_user_data_dir(), identifier);
    const EngineParts parts =
        make_engine_parts(plan.webview, data_dir, data_path(options_.cache_dir, g_get_user_cache_dir(), identifier));
    w->host = std::make_unique<WebViewHost>(
        WebViewHost{*shell_, plan, plan.label, plan.webview_label, app_.get(), w->window, parts.context.get(),
                    parts.content.get(), parts.session.get(), nullptr, std::make_shared<WebViewRecord>(*shell_, plan)});
    attach_before_webview(*w->host);

    const GObjectPtr<WebKitSettings> settings = engine_settings(plan.webview, renderer_);
    WebKitWebView* webview = make_webview(parts, settings.get());
    if (!webview) return make_error("the web view could not be created");
    w->host->webview = webview;
    w->host->record->attach(webview);
    fill_window(w->window, GTK_WIDGET(webview), plan);
    attach_after_webview(*w->host);
    // The request goes out as soon as the web view is hooked up: the web process starts
    // while this step still builds and measures the menu bar, whose first text loads the
    // fonts (tens of milliseconds). Nothing is shown before this step ends either way.
    webkit_web_view_load_uri(webview, plan.url.c_str());
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(w->window), TRUE);

    size_and_place(*w, plan);
    g_signal_connect(w->window, "close-request", G_CALLBACK(on_close_request), w.get());
    g_signal_connect(w->window, "destroy", G_CALLBACK(on_destroy), w.get());
    show_window(w->window, plan);
    gtk_widget_grab_focus(GTK_WIDGET(webview));

    const WindowId id = w->id;
    Window* raw = w.get();
    windows_[id] = std::move(w);
    if (options_.on_window_created) options_.on_window_created(*raw->host);
    return id;
}

void GtkBackend::destroy_window(WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end() || !it->second->window) return;
    gtk_window_destroy(it->second->window);
}

void GtkBackend::end_page_processes(WindowId id) {
    if (WebViewHost* h = host(id); h && h->record) h->record->controller().end_content_process();
}

// The shell, not GTK, decides whether the window closes.
gboolean GtkBackend::on_close_request(GtkWindow*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    (*w->backend->events_)([w](Lifecycle& l) { l.close_requested(w->id); });
    return TRUE;
}

void GtkBackend::on_destroy(GtkWidget*, gpointer data) {
    auto* w = static_cast<Window*>(data);
    GtkBackend* b = w->backend;
    const WindowId id = w->id;
    w->window = nullptr;
    (*b->events_)([id](Lifecycle& l) { l.destroyed(id); });
    b->windows_.erase(id);
}

}  // namespace vantoro::gtk
