// The shell in a Linux desktop: under a window manager, under a Wayland compositor, with
// and without a session bus, and as the system ends it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/harness.h"

// Xlib's macros clash with GoogleTest's names: included last.
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantoro::test {
namespace {

const char* kPage = "<!doctype html><title>page</title><p>hello</p>";

bool minimised(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    return surface && (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

// The colour the screen shows at the middle of the web view, as 0xRRGGBB.
unsigned long pixel_at_webview_centre(Engine& e) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
    Display* dpy = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    GtkWidget* view = GTK_WIDGET(e.webview());
    const graphene_point_t centre = GRAPHENE_POINT_INIT(gtk_widget_get_width(view) / 2.0f, gtk_widget_get_height(view) / 2.0f);
    graphene_point_t at{};
    if (!gtk_widget_compute_point(view, GTK_WIDGET(e.window()), &centre, &at)) return ~0ul;
    double tx = 0, ty = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(e.window()), &tx, &ty);
    XImage* image = XGetImage(dpy, gdk_x11_surface_get_xid(surface), int(at.x + tx), int(at.y + ty), 1, 1, AllPlanes,
                              ZPixmap);
    if (!image) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

TEST(Desktop, a_dark_shell_shows_a_dark_empty_view_until_a_page_paints) {
    std::string unreachable;  // nothing listens there once the server is gone
    {
        HttpServer gone;
        unreachable = gone.url("/");
    }
    EngineRun run = run_engine({.start_url = unreachable, .wait_for_load = false, .private_display = true},
                               [&](Engine& e) {
                                   e.spin(1.5);  // the load has failed by now and nothing else comes
                                   EXPECT_EQ(pixel_at_webview_centre(e), 0x1e1e1eu);
                               });
    EXPECT_EQ(run.exit_code, 0);

    // A page that paints no background of its own shows the engine's default canvas.
    HttpServer server;
    server.html("/", kPage);
    EngineRun painted = run_engine({.start_url = server.url("/"), .private_display = true}, [&](Engine& e) {
        EXPECT_TRUE(e.wait_until([&] { return pixel_at_webview_centre(e) == 0xffffffu; }, 5))
            << std::hex << pixel_at_webview_centre(e);
    });
    EXPECT_EQ(painted.exit_code, 0);
}

TEST(Desktop, the_systems_end_requests_take_the_terminate_path_with_status_zero) {
    HttpServer server;
    server.html("/", kPage);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        EngineRun run = run_engine({.start_url = server.url("/"), .close_after_body = false}, [&](Engine& e) {
            std::vector<LifecycleEventKind> kinds;
            e.shell().lifecycle->set_observer([&](const LifecycleEvent& ev) {
                if (ev.kind != LifecycleEventKind::EventsCleared) kinds.push_back(ev.kind);
            });
            ::kill(::getpid(), sig);
            EXPECT_TRUE(e.wait_until([&] { return e.shell().lifecycle->exited(); }, 10));
            EXPECT_EQ(kinds, std::vector<LifecycleEventKind>{LifecycleEventKind::Exit});  // no close request
            e.shell().lifecycle->set_observer(nullptr);
        });
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_FALSE(run.timed_out);
    }
}

TEST(Desktop, a_second_launch_brings_the_minimised_window_forward) {
    HttpServer server;
    server.html("/", kPage);
    EngineOptions options{.start_url = server.url("/"), .window_manager = true, .session_bus = true, .unique = true};
    EngineRun run = run_engine(options, [&](Engine& e) {
        std::vector<bool> reopen_flags;
        e.shell().lifecycle->set_observer([&](const LifecycleEvent& ev) {
            if (ev.kind == LifecycleEventKind::Reopen) reopen_flags.push_back(ev.has_visible_windows);
        });
        gtk_window_minimize(e.window());
        ASSERT_TRUE(e.wait_until([&] { return minimised(e.window()); }, 5)) << "the window manager did not minimise";

        // The installed command, started again as a launcher would.
        const char* argv[] = {VANTORO_EXECUTABLE, nullptr};
        GPid pid = 0;
        GError* error = nullptr;
        ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid, &error))
            << (error ? error->message : "");
        std::optional<int> second_status;
        g_child_watch_add(
            pid, [](GPid, gint status, gpointer d) { *static_cast<std::optional<int>*>(d) = status; }, &second_status);
        EXPECT_TRUE(e.wait_until([&] { return second_status.has_value(); }, 20));
        EXPECT_TRUE(second_status && g_spawn_check_wait_status(*second_status, nullptr)) << "the second launch failed";
        EXPECT_TRUE(e.wait_until([&] { return !minimised(e.window()) && gtk_window_is_active(e.window()); }, 5))
            << "minimised " << minimised(e.window()) << ", active " << gtk_window_is_active(e.window());
        EXPECT_EQ(reopen_flags, std::vector<bool>{false});
        e.shell().lifecycle->set_observer(nullptr);
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Desktop, the_x11_window_class_names_the_desktop_entry_with_or_without_a_bus) {
    HttpServer server;
    server.html("/", kPage);
    for (const bool bus : {true, false}) {
        SCOPED_TRACE(bus ? "session bus" : "no session bus");
        EngineOptions options{.start_url = server.url("/"), .session_bus = bus};
        if (!bus) options.env.emplace_back("DBUS_SESSION_BUS_ADDRESS", "");
        EngineRun run = run_engine(options, [&](Engine& e) {
            GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
            ASSERT_TRUE(GDK_IS_X11_SURFACE(surface));
            XClassHint hint{};
            ASSERT_TRUE(XGetClassHint(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)),
                                      gdk_x11_surface_get_xid(surface), &hint));
            EXPECT_STREQ(hint.res_name, "kestrine.in.vantoro");
            EXPECT_STREQ(hint.res_class, "kestrine.in.vantoro");
            XFree(hint.res_name);
            XFree(hint.res_class);
        });
        EXPECT_EQ(run.exit_code, 0);
    }
}

TEST(Desktop, the_wayland_app_id_names_the_desktop_entry_with_or_without_a_bus) {
    HttpServer server;
    server.html("/", kPage);
    for (const bool bus : {true, false}) {
        SCOPED_TRACE(bus ? "session bus" : "no session bus");
        // The client's protocol log shows what the compositor was told.
        EngineOptions options{.start_url = server.url("/"), .wayland = true, .session_bus = bus};
        options.env.emplace_back("WAYLAND_DEBUG", "client");
        if (!bus) options.env.emplace_back("DBUS_SESSION_BUS_ADDRESS", "");
        EngineRun run = run_engine(options, [&](Engine& e) {
            EXPECT_TRUE(GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(e.window()))));
        });
        EXPECT_EQ(run.exit_code, 0);
        std::vector<std::string> app_ids;
        for (size_t at = run.stderr_text.find(".set_app_id(\""); at != std::string::npos;
             at = run.stderr_text.find(".set_app_id(\"", at + 1)) {
            const size_t start = at + std::strlen(".set_app_id(\"");
            app_ids.push_back(run.stderr_text.substr(start, run.stderr_text.find('"', start) - start));
        }
        EXPECT_EQ(app_ids, std::vector<std::string>{"kestrine.in.vantoro"});
    }
}

TEST(Desktop, a_window_manager_honours_the_centred_position) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine({.start_url = server.url("/"), .window_manager = true}, [&](Engine& e) {
        GtkWidget* view = GTK_WIDGET(e.webview());
        EXPECT_TRUE(e.wait_until([&] { return gtk_widget_get_width(view) > 0; }));
        EXPECT_EQ(gtk_widget_get_width(view), 1280);
        EXPECT_EQ(gtk_widget_get_height(view), 800);
        // The window manager reserves nothing on this screen: the work area is all of it.
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
        Display* dpy = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        const int want_x = (DisplayWidth(dpy, 0) - 1280) / 2, want_y = (DisplayHeight(dpy, 0) - 800) / 2;
        int x = -1, y = -1;
        auto placed = [&] {
            ::Window child;
            XTranslateCoordinates(dpy, gdk_x11_surface_get_xid(surface), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
            return x == want_x && y == want_y;
        };
        e.wait_until(placed, 3);
        EXPECT_EQ(x, want_x);
        EXPECT_EQ(y, want_y);
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(Desktop, on_wayland_the_web_view_has_the_content_size_and_minimum) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine({.start_url = server.url("/"), .wayland = true}, [&](Engine& e) {
        ASSERT_TRUE(GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(e.window()))));
        GtkWidget* view = GTK_WIDGET(e.webview());
        EXPECT_TRUE(e.wait_until([&] { return gtk_widget_get_width(view) > 0; }));
        EXPECT_EQ(gtk_widget_get_width(view), 1280);
        EXPECT_EQ(gtk_widget_get_height(view), 800);
        EXPECT_EQ(e.js("return [innerWidth, innerHeight]"), nlohmann::json::array({1280, 800}));
        // Asked to shrink far below the minimum, the window stops where the web view is 900 x 600.
        gtk_window_set_default_size(e.window(), 300, 200);
        EXPECT_TRUE(e.wait_until([&] { return gtk_widget_get_width(view) == 900; }, 5));
        EXPECT_EQ(gtk_widget_get_width(view), 900);
        EXPECT_EQ(gtk_widget_get_height(view), 600);
    });
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace vantoro::test
