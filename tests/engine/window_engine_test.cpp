/*
 * Starts the application through run_engine, mostly against a local HttpServer, and checks its
 * main window, stored data and exit. The body passed to run_engine looks at the live window
 * through GTK and WebKit calls and page scripts; exit status, stderr and the server's recorded
 * requests are checked after the run. Tests of persistence make two runs that share a data
 * directory and a server, so the second run can find only what the first one left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/harness.h"

// Xlib's macros clash with GoogleTest's names: included last.
#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>

namespace vantoro::test {
namespace {

// Its title differs from the window's, so a window that took over the page's title would fail the
// title checks.
const char* kPage = "<!doctype html><title>page</title><p>hello</p>";

TEST(MainWindow, has_the_configured_title_size_minimum_and_dark_appearance) {
    HttpServer server;
    // The route is registered without the query; the recorded target checked at the end still
    // carries it.
    server.html("/optionchain/nifty", kPage);
    EngineRun run = run_engine({.start_url = server.url("/optionchain/nifty?source=linux")}, [&](Engine& e) {
        EXPECT_STREQ(gtk_window_get_title(e.window()), "Vantoro");
        GtkWidget* view = GTK_WIDGET(e.webview());
        int min_w = 0, min_h = 0;
        gtk_widget_get_size_request(view, &min_w, &min_h);
        EXPECT_EQ(min_w, 900);
        EXPECT_EQ(min_h, 600);
        // A widget has width 0 until it is first laid out, so the exact sizes are read only after
        // this wait.
        EXPECT_TRUE(e.wait_until([&] { return gtk_widget_get_width(view) > 0; }));
        EXPECT_EQ(gtk_widget_get_width(view), 1280);
        EXPECT_EQ(gtk_widget_get_height(view), 800);
        EXPECT_EQ(e.js("return [innerWidth, innerHeight]"), nlohmann::json::array({1280, 800}));
        // Centred on the virtual screen (no window manager: the work area is the screen).
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
        // The gdk_x11 calls below are valid only for an X11 surface. A failed ASSERT leaves just
        // this lambda, so the checks after the run are still made.
        ASSERT_TRUE(GDK_IS_X11_SURFACE(surface));
        Display* dpy = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        int x = -1, y = -1;
        ::Window child;
        // Maps the surface's own origin (0, 0) to root window coordinates, which gives its place
        // on the screen; child is an output the call requires.
        XTranslateCoordinates(dpy, gdk_x11_surface_get_xid(surface), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
        // On a 1920 x 1080 screen, for example, this expects x = 320 and the next line y = 140.
        EXPECT_EQ(x, (DisplayWidth(dpy, 0) - 1280) / 2);
        EXPECT_EQ(y, (DisplayHeight(dpy, 0) - 800) / 2);
        EXPECT_EQ(e.js("return matchMedia('(prefers-color-scheme: dark)').matches"), true);
        // The page's title never becomes the window's.
        e.js("document.title = 'changed by the page'");
        // Gives a title change time to reach the window; without the pause the check could pass
        // merely by being early.
        e.spin(0.2);
        EXPECT_STREQ(gtk_window_get_title(e.window()), "Vantoro");
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(server.count("/optionchain/nifty"), 1);
    // Guards the [0] below: indexing an empty list would be undefined.
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests()[0].target, "/optionchain/nifty?source=linux");
}

TEST(MainWindow, c_locale_still_gives_pages_a_valid_language) {
    HttpServer server;
    server.html("/", kPage);
    // LC_ALL overrides LANG, and neither value names a language. A tag such as "c" would make
    // Intl.NumberFormat throw a RangeError, so the page has to see a real one.
    EngineRun run = run_engine({.start_url = server.url("/"), .env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}}},
                               [&](Engine& e) {
                                   EXPECT_EQ(e.js("return navigator.language"), "en-US");
                                   EXPECT_EQ(e.js("return new Intl.NumberFormat(navigator.language).format(1234.5)"),
                                             "1,234.5");
                               });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(MainWindow, cookies_and_local_storage_survive_a_restart) {
    HttpServer server;
    server.html("/", kPage);
    const std::string dir = make_temp_dir();
    EngineRun first = run_engine({.start_url = server.url("/"), .data_dir = dir}, [&](Engine& e) {
        // Without max-age this would be a session cookie, which is not kept past the end of the
        // run. localStorage belongs to an origin, port included, so both runs must use the same
        // server.
        e.js("document.cookie = 'seen=yes; max-age=86400'; localStorage.setItem('k', 'v')");
    });
    EXPECT_EQ(first.exit_code, 0);
    EngineRun second = run_engine({.start_url = server.url("/"), .data_dir = dir}, [&](Engine& e) {
        EXPECT_EQ(e.js("return document.cookie"), "seen=yes");
        EXPECT_EQ(e.js("return localStorage.getItem('k')"), "v");
    });
    EXPECT_EQ(second.exit_code, 0);
}

TEST(MainWindow, a_damaged_cookie_file_is_moved_aside_and_the_next_runs_keep_cookies_again) {
    HttpServer server;
    server.html("/", kPage);
    const std::string dir = make_temp_dir();
    const std::filesystem::path data = std::filesystem::path(dir) / "data";
    std::filesystem::create_directories(data);
    // Grows by whole 30-byte lines until it reaches 8192, so it ends at 274 lines, 8220 bytes,
    // none of which form an SQLite header.
    std::string damaged;
    while (damaged.size() < 8192) damaged += "overwritten by something else\n";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the engine starts.
    std::ofstream(data / "cookies.sqlite", std::ios::binary) << damaged;
    const EngineOptions options{.start_url = server.url("/"), .data_dir = dir};

    EngineRun first = run_engine(options, [&](Engine& e) {
        e.js("document.cookie = 'seen=yes; max-age=86400'");
        EXPECT_EQ(e.js("return document.cookie"), "seen=yes");
    });
    EXPECT_EQ(first.exit_code, 0);
    const std::string moved = (data / "cookies.sqlite.damaged").string();
    const std::string line = "vantoro: the cookie file " + (data / "cookies.sqlite").string() +
                             " was damaged (not a database); it is kept as " + moved + " and a fresh one is made\n";
    EXPECT_NE(first.stderr_text.find(line), std::string::npos) << first.stderr_text;
    // First and last occurrence coincide, so the message is the only one with this prefix; the
    // check above rules out both being npos.
    EXPECT_EQ(first.stderr_text.find("vantoro:"), first.stderr_text.rfind("vantoro:")) << first.stderr_text;
    // The file is moved with its bytes unchanged.
    EXPECT_EQ(file_contents(moved), damaged);

    EngineRun second = run_engine(options, [&](Engine& e) { EXPECT_EQ(e.js("return document.cookie"), "seen=yes"); });
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.stderr_text.find("vantoro:"), std::string::npos) << second.stderr_text;
    // What the network layer says of a file it cannot use, at every start before.
    EXPECT_EQ((first.stderr_text + second.stderr_text).find("file is not a database"), std::string::npos);
}

// The application action of the menu item with this label, anywhere in the menu bar.
std::string action_labelled(GMenuModel* model, const std::string& label) {
    // Depth first: an item's own label is tried before its section and submenu, and the first
    // match ends the search.
    for (int i = 0; i < g_menu_model_get_n_items(model); ++i) {
        gchar* text = nullptr;
        gchar* action = nullptr;
        std::string found;
        // The action is read only once the label matches. Both strings are copies owned here, and
        // g_free accepts the null left by a failed lookup.
        if (g_menu_model_get_item_attribute(model, i, "label", "s", &text) && label == text &&
            g_menu_model_get_item_attribute(model, i, "action", "s", &action))
            found = action;
        g_free(text);
        g_free(action);
        for (const char* link : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU}) {
            if (!found.empty()) break;
            // The link comes with a reference of its own, which has to be released after the
            // recursion.
            if (GMenuModel* inner = g_menu_model_get_item_link(model, i, link)) {
                found = action_labelled(inner, label);
                g_object_unref(inner);
            }
        }
        if (!found.empty()) return found;
    }
    // An empty result means no match; the caller's "app." prefix check then fails.
    return {};
}

// The writes most likely to sit in a buffer when the process ends: the quit follows them
// within a few milliseconds.
TEST(MainWindow, what_a_page_stored_just_before_quit_is_there_on_the_next_start) {
    HttpServer server;
    server.html("/", kPage);
    // The HttpOnly cookie has to come from a response header, as scripts cannot set one.
    server.route("/set-cookie", [](const HttpRequest&) {
        return HttpResponse{204,
                            {{"Set-Cookie", "header=1; Max-Age=86400; Path=/"},
                             {"Set-Cookie", "hidden=2; Max-Age=86400; Path=/; HttpOnly"}},
                            ""};
    });
    const std::string home = make_temp_dir(), data = make_temp_dir();
    EngineOptions options{.start_url = server.url("/"), .data_dir = data, .env = {{"HOME", home}}};
    // The body ends the run itself through the menu's quit action, so the harness must not close
    // the window first.
    options.close_after_body = false;

    EngineRun first = run_engine(options, [&](Engine& e) {
        // Looked up before the writes, so that the search adds no time between them and the quit.
        const std::string quit =
            action_labelled(gtk_application_get_menubar(e.backend().application()), "Quit Vantoro");
        ASSERT_EQ(quit.rfind("app.", 0), 0u) << quit;
        // Resolves on the transaction's oncomplete, not on the put's success, so the record is
        // committed. The script cookie and localStorage come last, and the time is taken after
        // them.
        const nlohmann::json wrote = e.js(R"(
            await fetch('/set-cookie');
            await new Promise((resolve, reject) => {
                const open = indexedDB.open('db', 1);
                open.onupgradeneeded = () => open.result.createObjectStore('s');
                open.onerror = () => reject(open.error);
                open.onsuccess = () => {
                    const tx = open.result.transaction('s', 'readwrite');
                    tx.objectStore('s').put('kept', 'k');
                    tx.oncomplete = resolve;
                    tx.onerror = () => reject(tx.error);
                };
            });
            document.cookie = 'script=3; max-age=86400';
            localStorage.setItem('k', 'kept');
            return {cookie: document.cookie, at: Date.now()})");
        // Both clocks are the machine's wall clock, in milliseconds.
        const double quit_at = double(g_get_real_time()) / 1000;
        // Skips the four characters of "app.", since the application's own action group knows its
        // actions without that prefix. The quit comes before the expectations so that they cannot
        // delay it.
        g_action_group_activate_action(G_ACTION_GROUP(e.backend().application()), quit.c_str() + 4, nullptr);
        // The hidden cookie is absent because document.cookie leaves out HttpOnly ones.
        EXPECT_EQ(wrote.value("cookie", ""), "header=1; script=3");
        EXPECT_LT(quit_at - wrote.value("at", 0.0), 50) << "the quit came too late after the writes";
    });
    EXPECT_EQ(first.exit_code, 0);
    EXPECT_FALSE(first.timed_out);

    options.close_after_body = true;
    EngineRun second = run_engine(options, [&](Engine& e) {
        EXPECT_EQ(e.js("return document.cookie"), "header=1; script=3");
        EXPECT_EQ(e.js("return localStorage.getItem('k')"), "kept");
        // If the database was lost, open creates an empty one without the store 's'. Asking for a
        // transaction on it would throw inside the callback and leave the promise pending, so that
        // case resolves to null.
        EXPECT_EQ(e.js(R"(
            return await new Promise((resolve, reject) => {
                const open = indexedDB.open('db', 1);
                open.onerror = () => reject(open.error);
                open.onsuccess = () => {
                    const names = [...open.result.objectStoreNames];
                    if (!names.includes('s')) return resolve(null);
                    const get = open.result.transaction('s').objectStore('s').get('k');
                    get.onsuccess = () => resolve(get.result);
                    get.onerror = () => reject(get.error);
                };
            }))"),
                  "kept");
    });
    EXPECT_EQ(second.exit_code, 0);
    // The HttpOnly cookie goes with the second start's request, never to scripts.
    std::string sent;
    // Later requests overwrite sent, so it ends with the second run's request for the start page.
    for (const auto& r : server.requests())
        if (r.target == "/") sent = r.headers.count("cookie") ? r.headers.at("cookie") : "";
    EXPECT_NE(sent.find("hidden=2"), std::string::npos) << sent;
}

TEST(MainWindow, closing_the_window_ends_the_process_with_status_zero) {
    HttpServer server;
    server.html("/", kPage);
    // Only the body's close_window call is left to end this run.
    EngineRun run = run_engine({.start_url = server.url("/"), .close_after_body = false},
                               [&](Engine& e) { e.close_window(); });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.timed_out);
}

TEST(MainWindow, an_unreachable_start_url_leaves_the_view_empty) {
    std::string url;  // nothing listens there once the server is gone
    {
        // The inner scope destroys the server, which leaves a well-formed address that refuses
        // connections.
        HttpServer gone;
        url = gone.url("/");
    }
    // The load cannot succeed, so the body must not wait for it.
    EngineRun run = run_engine({.start_url = url, .wait_for_load = false}, [&](Engine& e) {
        e.spin(1.0);
        // Nothing navigates elsewhere (the offline page included).
        const char* uri = webkit_web_view_get_uri(e.webview());
        // A null, empty or unchanged address passes; any other means that something navigated.
        EXPECT_TRUE(!uri || std::string(uri).empty() || std::string(uri) == url) << uri;
        // No error page and no offline page: the view stays empty.
        EXPECT_EQ(e.js("return document.documentElement ? document.documentElement.innerText : ''"), "");
        // The document is still the initial blank one.
        EXPECT_EQ(e.js("return location.protocol"), "about:");
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(MainWindow, failing_to_create_the_window_is_fatal_with_status_101) {
    // The body needs a window, so its being called at all fails the test.
    EngineRun run = run_engine({.fail_window_creation = true}, [&](Engine&) { ADD_FAILURE() << "no window expected"; });
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_NE(run.stderr_text.find("Failed to setup app: "), std::string::npos) << run.stderr_text;
}

}  // namespace
}  // namespace vantoro::test
