// The shell in a Linux desktop: under a window manager, under a Wayland compositor, with
// and without a session bus, and as the system ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/harness.h"

// Xlib's macros clash with GoogleTest's names: included last.
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vantoro::test {
namespace {

// The page sets no background colour of its own, which the dark view test relies on: once it
// paints, the centre of the view has to turn from the shell's dark grey to the engine's white. The
// other tests only need something that loads.
const char* kPage = "<!doctype html><title>page</title><p>hello</p>";

// Reads the state the windowing system has reported for the window, not what was last requested,
// so a caller has to poll it after gtk_window_minimize. A window that has no surface yet counts as
// not minimised.
bool minimised(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    return surface && (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED);
}

// The colour the screen shows at the middle of the web view, as 0xRRGGBB.
unsigned long pixel_at_webview_centre(Engine& e) {
    // The Xlib calls below need an X11 display, so this helper cannot serve a run under Wayland.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
    Display* dpy = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    GtkWidget* view = GTK_WIDGET(e.webview());
    const graphene_point_t centre = GRAPHENE_POINT_INIT(gtk_widget_get_width(view) / 2.0f, gtk_widget_get_height(view) / 2.0f);
    graphene_point_t at{};
    // Every failure returns ~0ul, which lies outside the 24-bit colour range. It can never match
    // an expected colour, so a failed read shows up as a mismatch in the caller.
    if (!gtk_widget_compute_point(view, GTK_WIDGET(e.window()), &centre, &at)) return ~0ul;
    double tx = 0, ty = 0;
    // Widget coordinates start at the window's own origin, while the X surface may also hold a
    // margin for client-side shadows. The transform is that offset; without it the sampled point
    // would be shifted by the margin.
    gtk_native_get_surface_transform(GTK_NATIVE(e.window()), &tx, &ty);
    XImage* image = XGetImage(dpy, gdk_x11_surface_get_xid(surface), int(at.x + tx), int(at.y + ty), 1, 1, AllPlanes,
                              ZPixmap);
    if (!image) return ~0ul;
    // The mask drops whatever a deeper visual keeps above the 24 colour bits: 0xff1e1e1e becomes
    // 0x1e1e1e, which compares equal to the expected grey.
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
    // The connection is refused, so the run must not wait for a finished load before it enters the
    // body.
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
        // The first paint can come after the load has finished, so the colour is polled rather
        // than read once.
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
        // The signal itself has to end the application. A close made by the harness after the body
        // would hide a signal that did nothing.
        EngineRun run = run_engine({.start_url = server.url("/"), .close_after_body = false}, [&](Engine& e) {
            std::vector<LifecycleEventKind> kinds;
            e.shell().lifecycle->set_observer([&](const LifecycleEvent& ev) {
                // EventsCleared is left out because the number of times it fires depends on how
                // the loop turns, and the exact comparison below would then be unstable.
                if (ev.kind != LifecycleEventKind::EventsCleared) kinds.push_back(ev.kind);
            });
            ::kill(::getpid(), sig);
            // The body runs inside the shell process, so getpid names the shell and the signal
            // reaches it. Waiting turns the main loop, which lets the shell act on the signal.
            EXPECT_TRUE(e.wait_until([&] { return e.shell().lifecycle->exited(); }, 10));
            EXPECT_EQ(kinds, std::vector<LifecycleEventKind>{LifecycleEventKind::Exit});  // no close request
            // The observer holds a reference to the local vector, so it has to be removed before
            // the body returns and the vector goes away.
            e.shell().lifecycle->set_observer(nullptr);
        });
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_FALSE(run.timed_out);
    }
}

TEST(Desktop, a_second_launch_brings_the_minimised_window_forward) {
    HttpServer server;
    server.html("/", kPage);
    // Minimising needs a window manager, and the session bus gives the two launches a common place
    // to meet.
    EngineOptions options{.start_url = server.url("/"), .window_manager = true, .session_bus = true, .unique = true};
    EngineRun run = run_engine(options, [&](Engine& e) {
        std::vector<bool> reopen_flags;
        // Each Reopen adds one entry, so the vector records both how often the event came and what
        // it said about visible windows.
        e.shell().lifecycle->set_observer([&](const LifecycleEvent& ev) {
            if (ev.kind == LifecycleEventKind::Reopen) reopen_flags.push_back(ev.has_visible_windows);
        });
        gtk_window_minimize(e.window());
        ASSERT_TRUE(e.wait_until([&] { return minimised(e.window()); }, 5)) << "the window manager did not minimise";

        // The installed command, started again as a launcher would.
        const char* argv[] = {VANTORO_EXECUTABLE, nullptr};
        GPid pid = 0;
        GError* error = nullptr;
        // The null environment makes the child inherit this process's own, including its display
        // and bus addresses. G_SPAWN_DO_NOT_REAP_CHILD is required for the child watch below:
        // without it GLib would reap the child and its exit status would be lost.
        ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid, &error))
            << (error ? error->message : "");
        // An empty optional means the child is still running, which a plain int could not tell
        // apart from a wait status of 0.
        std::optional<int> second_status;
        g_child_watch_add(
            pid, [](GPid, gint status, gpointer d) { *static_cast<std::optional<int>*>(d) = status; }, &second_status);
        // The child watch is dispatched by this process's main loop, so a blocking wait here would
        // never see the status arrive.
        EXPECT_TRUE(e.wait_until([&] { return second_status.has_value(); }, 20));
        // The watch delivers a raw wait status, not an exit code. g_spawn_check_wait_status
        // accepts only a normal exit with code 0, so death by a signal fails here too.
        EXPECT_TRUE(second_status && g_spawn_check_wait_status(*second_status, nullptr)) << "the second launch failed";
        EXPECT_TRUE(e.wait_until([&] { return !minimised(e.window()) && gtk_window_is_active(e.window()); }, 5))
            << "minimised " << minimised(e.window()) << ", active " << gtk_window_is_active(e.window());
        // Exactly one Reopen is expected, and its flag is false because a minimised window does
        // not count as visible.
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
            // The main window, and a window made later (as the About panel or a dialog is).
            GtkWindow* later = GTK_WINDOW(gtk_window_new());
            gtk_window_set_transient_for(later, e.window());
            // Presenting the window creates its surface, which the loop below needs before it can
            // ask for an X window id.
            gtk_window_present(later);
            // The class hint belongs to each X window separately. If it were set on the main
            // window alone, the second pass of this loop would fail.
            for (GtkWindow* window : {e.window(), later}) {
                GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
                ASSERT_TRUE(GDK_IS_X11_SURFACE(surface));
                XClassHint hint{};
                // XGetClassHint allocates both strings and hands them to the caller, which is why
                // each is released with XFree after the comparisons.
                ASSERT_TRUE(XGetClassHint(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)),
                                          gdk_x11_surface_get_xid(surface), &hint));
                EXPECT_STREQ(hint.res_name, "kestrine.in.vantoro");
                EXPECT_STREQ(hint.res_class, "kestrine.in.vantoro");
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            gtk_window_destroy(later);
            // The main window closes before its second placement request (250 ms after it
            // maps), which then meets a closed window: that must not end the process.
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
        // With this variable libwayland prints every request the client sends to standard error,
        // which the run collects in stderr_text for the parsing below.
        options.env.emplace_back("WAYLAND_DEBUG", "client");
        if (!bus) options.env.emplace_back("DBUS_SESSION_BUS_ADDRESS", "");
        EngineRun run = run_engine(options, [&](Engine& e) {
            // If GTK fell back to X11 the log would hold no Wayland requests, so the backend is
            // checked on its own to make that cause plain.
            EXPECT_TRUE(GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(e.window()))));
        });
        EXPECT_EQ(run.exit_code, 0);
        // The app ids the compositor was told until the window's first frame: the last of
        // them is the one the window shows with, and none comes later.
        const std::string& log = run.stderr_text;
        const size_t role = log.find(".get_xdg_surface(");
        ASSERT_NE(role, std::string::npos);
        const size_t surface = log.find("wl_surface@", role);
        const std::string attach = log.substr(surface, log.find(')', surface) - surface) + ".attach(";
        // Starting from the role request skips buffers attached earlier to other surfaces, such as
        // a cursor's, and any earlier use of the same object id.
        const size_t first_frame = log.find(attach, role);
        ASSERT_NE(first_frame, std::string::npos) << attach;
        std::vector<std::string> before, after;
        // Offsets in the log stand for time: an app id found at a smaller offset than the first
        // attach was sent before the window had content, and any other goes to `after`, which must
        // stay empty.
        for (size_t at = log.find(".set_app_id(\""); at != std::string::npos; at = log.find(".set_app_id(\"", at + 1)) {
            const size_t start = at + std::strlen(".set_app_id(\"");
            (at < first_frame ? before : after).push_back(log.substr(start, log.find('"', start) - start));
        }
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before.back(), "kestrine.in.vantoro");
        EXPECT_EQ(after, std::vector<std::string>{});
    }
}

// A method call to another process; null, and a failure, when it fails.
GVariant* call(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* method,
               GVariant* args, const char* reply) {
    // This blocks the calling thread for up to 5 seconds without turning the main loop, so it must
    // not be used for an object this same process serves. A reply whose type differs from `reply`
    // counts as a failure. The caller owns the returned variant and has to unref it.
    GError* error = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus, name, path, interface, method, args, G_VARIANT_TYPE(reply),
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    // ADD_FAILURE records the problem but does not leave the test, so callers still have to handle
    // null.
    if (!r) ADD_FAILURE() << method << ": " << error->message;
    g_clear_error(&error);
    return r;
}

// The process behind `name`; 0 when it has just gone.
pid_t owner_pid(GDBusConnection* bus, const char* name) {
    // The error is deliberately not collected: a name can vanish between being listed and being
    // asked about, and that is no test failure.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                              g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 pid = 0;
    if (r) g_variant_get(r, "(u)", &pid), g_variant_unref(r);
    return pid_t(pid);
}

// The fields of /proc/PID/stat after the command name: state, parent, ...; empty when the
// process is gone.
std::string proc_stat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself contain spaces or parentheses, so the
    // last one is the reliable mark. "42 (a) b) S 1 ..." gives "S 1 ...", the + 2 stepping over
    // the parenthesis and the space.
    const size_t end = text.rfind(')');
    return end == std::string::npos ? "" : text.substr(end + 2);
}

// Climbs the parent chain by reading each parent's id back into `pid`: with a stat of "S 200 ...",
// process 300 is followed by 200. It ends at the ancestor, at process 1 or below, or at a process
// that has gone, which counts as not descending. A process descends from itself here, so the
// shell's own connections are excluded from the helpers.
bool descends_from(pid_t pid, pid_t ancestor) {
    while (pid > 1 && pid != ancestor) {
        std::istringstream fields(proc_stat(pid));
        char state = 0;
        if (!(fields >> state >> pid)) return false;
    }
    return pid == ancestor;
}

// The processes on `bus` that the shell did not start itself: the bus's own helpers.
std::vector<pid_t> helpers_on(GDBusConnection* bus) {
    std::vector<pid_t> pids;
    GVariant* names = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                           nullptr, "(as)");
    if (!names) return pids;
    GVariantIter* it = nullptr;
    const char* name = nullptr;
    g_variant_get(names, "(as)", &it);
    // The names are borrowed from the `names` variant, so it is released only after the loop. One
    // process can own several names, a unique one and well-known ones, so its pid may be added
    // more than once; the caller's set removes the repeats.
    while (g_variant_iter_loop(it, "&s", &name)) {
        const pid_t pid = owner_pid(bus, name);
        if (pid > 0 && !descends_from(pid, ::getpid())) pids.push_back(pid);
    }
    g_variant_iter_free(it);
    g_variant_unref(names);
    return pids;
}

// The accessible application's property; it is this very process that answers, so the
// loop turns while the call waits.
std::string accessible_property(Engine& e, GDBusConnection* a11y, const std::string& name, const std::string& path,
                                const char* property) {
    struct Answer {
        bool done = false;
        std::string value;
    } answer;
    // The callback writes into the local `answer` through a pointer, so this function has to stay
    // until the call has completed. The wait below does that while also letting the loop serve the
    // request.
    g_dbus_connection_call(
        a11y, name.c_str(), path.c_str(), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.a11y.atspi.Accessible", property), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* a = static_cast<Answer*>(data);
            // A failed call or a value that is not a string leaves the text empty, and the
            // caller's comparison then fails.
            if (GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr)) {
                GVariant* v = nullptr;
                g_variant_get(r, "(v)", &v);
                if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) a->value = g_variant_get_string(v, nullptr);
                g_variant_unref(v);
                g_variant_unref(r);
            }
            // Set on failure as well, so the wait ends as soon as the call does, whatever its
            // outcome.
            a->done = true;
        },
        &answer);
    EXPECT_TRUE(e.wait_until([&] { return answer.done; }));
    return answer.value;
}

TEST(Desktop, screen_readers_hear_the_product_name) {
    HttpServer server;
    server.html("/", kPage);
    // The run's own session bus starts the accessibility bus and its registry when GTK asks
    // for them, as a desktop session does.
    const std::string helpers_path = make_temp_dir() + "/helpers";
    EngineRun run = run_engine({.start_url = server.url("/"), .session_bus = true}, [&](Engine& e) {
        GError* error = nullptr;
        GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        ASSERT_TRUE(session) << error->message;
        // Accessibility traffic runs on a bus of its own, and the session bus only tells where it
        // is. Every later registry query therefore needs a second connection, made from this
        // address.
        GVariant* address = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr, "(s)");
        ASSERT_TRUE(address);
        const char* text = nullptr;
        g_variant_get(address, "(&s)", &text);
        // A connection made from a bare address is treated as peer to peer unless told otherwise.
        // The message bus flag makes it register with the bus, without which calls addressed by
        // bus name would not work.
        GDBusConnection* a11y = g_dbus_connection_new_for_address_sync(
            text, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        // `text` points into this variant, so it can be released only once the connection has been
        // made.
        g_variant_unref(address);
        ASSERT_TRUE(a11y) << error->message;

        // The registry lists every application that joined; this process's is the shell's.
        std::string name, path;
        // The application joins the registry at its own pace, so the list is fetched again until
        // an entry belongs to this process. The blocking call is fine here because the registry is
        // a different process.
        EXPECT_TRUE(e.wait_until([&] {
            GVariant* apps = call(a11y, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                  "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
            // The failure has already been recorded by `call`. Returning true stops the polling,
            // so it is not repeated until the timeout, and the check on `name` then ends the test.
            if (!apps) return true;
            GVariantIter* it = nullptr;
            const char* n = nullptr;
            const char* p = nullptr;
            g_variant_get(apps, "(a(so))", &it);
            while (g_variant_iter_loop(it, "(&s&o)", &n, &p))
                if (owner_pid(a11y, n) == ::getpid()) name = n, path = p;
            g_variant_iter_free(it);
            g_variant_unref(apps);
            return !name.empty();
        }));
        ASSERT_FALSE(name.empty()) << "the shell's application never joined the registry";
        EXPECT_EQ(accessible_property(e, a11y, name, path, "Name"), "Vantoro");

        // A set, since one helper can be connected to both buses.
        std::set<pid_t> pids;
        for (GDBusConnection* bus : {session, a11y})
            for (const pid_t pid : helpers_on(bus)) pids.insert(pid);
        // The body runs in the shell process, so variables filled here never reach the test
        // process. A file carries the pids across.
        std::ofstream helpers(helpers_path);
        for (const pid_t pid : pids) helpers << pid << "\n";
        g_object_unref(a11y);
        g_object_unref(session);
    });
    EXPECT_EQ(run.exit_code, 0);

    // What the buses started ends with them (a zombie that nobody reaps has ended too).
    std::ifstream helpers(helpers_path);
    std::vector<pid_t> pids;
    for (pid_t pid; helpers >> pid;) pids.push_back(pid);
    // With no pids the check that nothing is left would pass without having tested anything.
    EXPECT_FALSE(pids.empty());
    // Looks the processes up afresh at each call. A pid counts as running only if its stat can be
    // read and its state is not Z.
    auto left = [&] {
        std::vector<pid_t> running;
        for (const pid_t pid : pids)
            if (const std::string stat = proc_stat(pid); !stat.empty() && stat[0] != 'Z') running.push_back(pid);
        return running;
    };
    // The helpers notice the end of their bus a little after the run returns, so they get up to 5
    // seconds. The final check looks once more, and its message lists the pids that remain.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!left().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(left(), std::vector<pid_t>{}) << "processes the run's buses started outlived it";
}

TEST(Desktop, a_window_manager_honours_the_centred_position) {
    HttpServer server;
    server.html("/", kPage);
    EngineRun run = run_engine({.start_url = server.url("/"), .window_manager = true}, [&](Engine& e) {
        GtkWidget* view = GTK_WIDGET(e.webview());
        // The view has width 0 until GTK first lays it out, so the sizes are compared only after
        // that.
        EXPECT_TRUE(e.wait_until([&] { return gtk_widget_get_width(view) > 0; }));
        EXPECT_EQ(gtk_widget_get_width(view), 1280);
        EXPECT_EQ(gtk_widget_get_height(view), 800);
        // The window manager reserves nothing on this screen: the work area is all of it.
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
        Display* dpy = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        // The position is worked out from the actual screen: at 1920 x 1080 the window belongs at
        // (320, 140).
        const int want_x = (DisplayWidth(dpy, 0) - 1280) / 2, want_y = (DisplayHeight(dpy, 0) - 800) / 2;
        int x = -1, y = -1;
        auto placed = [&] {
            ::Window child;
            // Translates the surface's own origin into root window coordinates. Asking for the
            // window's position directly would give it relative to its parent, which under a
            // window manager may be a frame.
            XTranslateCoordinates(dpy, gdk_x11_surface_get_xid(surface), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
            return x == want_x && y == want_y;
        };
        // The result is not needed: x and y keep the last position seen, so the two checks below
        // show where the window really ended up.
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
        // Stops the test if GTK chose another backend, since the sizes below would then say
        // nothing about Wayland.
        ASSERT_TRUE(GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(e.window()))));
        GtkWidget* view = GTK_WIDGET(e.webview());
        EXPECT_TRUE(e.wait_until([&] { return gtk_widget_get_width(view) > 0; }));
        EXPECT_EQ(gtk_widget_get_width(view), 1280);
        EXPECT_EQ(gtk_widget_get_height(view), 800);
        // The page has to agree with the widget: a mismatch would mean the engine lays out for a
        // different size than the one GTK gave the view.
        EXPECT_EQ(e.js("return [innerWidth, innerHeight]"), nlohmann::json::array({1280, 800}));
        // Asked to shrink far below the minimum, the window stops where the web view is 900 x 600.
        gtk_window_set_default_size(e.window(), 300, 200);
        // The compositor and the client settle a new size over several loop turns, so the width is
        // awaited first and both dimensions are checked afterwards.
        EXPECT_TRUE(e.wait_until([&] { return gtk_widget_get_width(view) == 900; }, 5));
        EXPECT_EQ(gtk_widget_get_width(view), 900);
        EXPECT_EQ(gtk_widget_get_height(view), 600);
    });
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace vantoro::test
