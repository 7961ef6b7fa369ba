/*
 * Runs the shell's WebKitGTK view against local HTTP servers and checks how it treats navigation,
 * popups, downloads, dialogs, a dead web process, file drags, mouse history buttons and zoom
 * input. Each test starts its servers, hands run_engine a lambda that drives the live window, and
 * checks the exit code and server hit counts once the engine has ended. Inside the lambda, page
 * state is read through Engine::js, while xdotool supplies real pointer and key input. Input and
 * page work arrive asynchronously, so the steps wait on a condition when something should happen
 * and spin for a fixed time when nothing should.
 */
#include <gtest/gtest.h>

#include <gdk/x11/gdkx.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/webview/drag.h"
#include "shell/gtk/gtk_webview.h"
#include "shell/window/zoom_script.h"
#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

namespace fs = std::filesystem;

EngineOptions at(const std::string& url, std::vector<std::pair<std::string, std::string>> env = {}) {
    EngineOptions o;
    o.start_url = url;
    o.env = std::move(env);
    return o;
}

// The URI is null until the view has something to load; mapping that to an empty string lets
// callers compare it inside a polling loop.
std::string uri_of(Engine& e) {
    const char* uri = webkit_web_view_get_uri(e.webview());
    return uri ? uri : "";
}

// A file that cannot be opened yields an empty string rather than an error. Binary mode matters
// because the zip body is compared byte for byte.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Real X input through the virtual server, so the events travel GTK's whole path.
bool xdotool(Engine& e, const std::string& args) {
    // Without an X11 surface there is no window id to aim at, so the helper returns false and the
    // callers' ASSERT_TRUE stops the scenario.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return false;
    // The pointer move and args form one xdotool command chain, so a click or key in args happens
    // with the pointer already at 300,300 inside the window.
    const std::string cmd =
        "xdotool mousemove --window " + std::to_string(gdk_x11_surface_get_xid(surface)) + " 300 300 " + args;
    const bool ok = std::system(cmd.c_str()) == 0;
    // xdotool has exited by now, but its events may still be queued; spinning lets the shell and
    // the page handle them before the caller looks.
    e.spin(0.3);
    return ok;
}

TEST(WebViewEvents, links_to_other_sites_and_the_app_scheme_root_navigate_the_window) {
    HttpServer home, other;
    other.html("/there", "<!doctype html><title>there</title>");
    home.html("/", "<!doctype html><a id=l href='" + other.url("/there") + "'>go</a>");
    EngineRun run = run_engine(at(home.url("/")), [&](Engine& e) {
        e.js("document.getElementById('l').click()");
        // The URI can change before the new document is ready, so the load count is awaited too:
        // home is load 1, this page load 2 and the app scheme root load 3. Otherwise the title
        // could be read too early.
        EXPECT_TRUE(e.wait_until([&] { return uri_of(e) == other.url("/there") && e.loads_finished() >= 2; }));
        EXPECT_EQ(e.js("return document.title"), "there");

        e.js("location.href = 'vantoro://localhost/'");
        EXPECT_TRUE(e.wait_until([&] { return uri_of(e) == "vantoro://localhost/" && e.loads_finished() >= 3; }));
        EXPECT_EQ(e.js("return document.title"), "Offline \u00b7 Vantoro");
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(other.count("/there"), 1);
}

TEST(WebViewEvents, new_window_requests_open_nothing_and_the_page_stays) {
    HttpServer server;
    server.html("/", "<!doctype html><a id=l target=_blank href='/popup'>new</a>");
    server.html("/popup", "<!doctype html>popup");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        e.js("window.marker = 1");
        // The three ways to ask for a window are covered: a plain window.open, one with a name and
        // features, and below them a click on a target=_blank link.
        EXPECT_EQ(e.js("return window.open('/popup') === null"), true);
        EXPECT_EQ(e.js("return window.open('/popup', 'named', 'width=200') === null"), true);
        e.js("document.getElementById('l').click()");
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
        // unwanted window or request time to show up.
        e.spin(1.0);
        EXPECT_EQ(uri_of(e), server.url("/"));
        // The marker lives on the page's window object, so it would be gone if the document had
        // been replaced, even by a reload of the same URL.
        EXPECT_EQ(e.js("return window.marker"), 1);
        EXPECT_EQ(g_list_length(gtk_application_get_windows(e.backend().application())), 1u);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(server.count("/popup"), 0);
}

TEST(WebViewEvents, downloads_land_in_downloads_with_a_counter_and_the_page_stays) {
    HttpServer server;
    // The two links reach the download path differently: the pdf link carries the download
    // attribute, while the zip link is an ordinary navigation whose response turns into a
    // download.
    server.html("/", "<!doctype html><a id=pdf download href='/report.pdf'>pdf</a><a id=zip href='/data.zip'>zip</a>");
    server.route("/report.pdf", [](const HttpRequest&) {
        return HttpResponse{200, {{"Content-Type", "application/pdf"}}, "%PDF-1.4 report"};
    });
    server.route("/data.zip", [](const HttpRequest&) {
        return HttpResponse{200, {{"Content-Type", "application/zip"}}, std::string("PK\x03\x04zipped", 10)};
    });
    // A hostile name from the server stays inside Downloads.
    server.route("/evil", [](const HttpRequest&) {
        return HttpResponse{200,
                            {{"Content-Type", "application/octet-stream"},
                             {"Content-Disposition", "attachment; filename=\"../../escaped.txt\""}},
                            "evil"};
    });
    // HOME points at a fresh directory, so Downloads starts without earlier files and the names
    // and the final count are predictable.
    const std::string home = make_temp_dir();
    const fs::path downloads = fs::path(home) / "Downloads";
    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home}}), [&](Engine& e) {
        e.js("window.marker = 1");
        // Existence alone is not enough, since a file can appear before its last bytes are
        // written; the body has to match as well.
        const auto fetched = [&](const fs::path& p, const std::string& body) {
            return e.wait_until([&] { return fs::exists(p) && read_file(p) == body; }, 15);
        };
        // The order matters: the first click takes the plain name, and only once that file is
        // complete does the second click collide with it and get " (1)" before the extension.
        for (const char* name : {"report.pdf", "report (1).pdf"}) {
            e.js("document.getElementById('pdf').click()");
            EXPECT_TRUE(fetched(downloads / name, "%PDF-1.4 report")) << name;
        }
        for (const char* name : {"data.zip", "data (1).zip"}) {
            e.js("document.getElementById('zip').click()");
            EXPECT_TRUE(fetched(downloads / name, std::string("PK\x03\x04zipped", 10))) << name;
        }
        e.js("location.href = '/evil'");
        EXPECT_TRUE(fetched(downloads / "escaped.txt", "evil"));
        e.spin(0.3);
        EXPECT_EQ(uri_of(e), server.url("/"));
        EXPECT_EQ(e.js("return window.marker"), 1);
    });
    EXPECT_EQ(run.exit_code, 0);
    // From Downloads, "../../" leads to the parent of the temporary home, so that is where the
    // file would land if the server's path were followed.
    EXPECT_FALSE(fs::exists(fs::path(home).parent_path() / "escaped.txt"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(downloads)) ++entries;
    // Two pdfs, two zips and escaped.txt make five; a leftover partial file or an extra copy would
    // raise the count.
    EXPECT_EQ(entries, 5);
}

TEST(WebViewEvents, script_dialogs_return_at_once_without_a_panel) {
    HttpServer server;
    server.html("/", "<!doctype html>dialogs");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        // alert yields undefined, confirm answers true, and prompt answers null as if cancelled,
        // ignoring its default text. A dialog that waited for a user would hold up this one call
        // and the array would never come back.
        EXPECT_EQ(e.js("return [alert('a') === undefined, confirm('c'), prompt('p', 'default')]", 5),
                  nlohmann::json::parse("[true, false, null]"));
        EXPECT_EQ(g_list_length(gtk_application_get_windows(e.backend().application())), 1u);
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(WebViewEvents, a_terminated_web_process_reloads_the_page) {
    HttpServer server;
    // The counter sits in localStorage because it has to outlive the web process; a window
    // variable would die with it. Storage holds strings, hence the comparisons with "1" and "2".
    server.html("/", "<!doctype html><script>localStorage.loads = Number(localStorage.loads || 0) + 1</script>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        EXPECT_EQ(e.js("return localStorage.loads"), "1");
        webkit_web_view_terminate_web_process(e.webview());
        // The test never asks for a reload, so a second finished load can only come from the shell
        // reacting to the terminated process.
        EXPECT_TRUE(e.wait_loads(2, 15));
        EXPECT_EQ(e.js("return localStorage.loads"), "2");
        EXPECT_EQ(uri_of(e), server.url("/"));
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(WebViewEvents, scripts_the_shell_asks_for_after_the_first_commit_run_at_once) {
    HttpServer server;
    server.html("/", "<!doctype html>scripts");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        WebViewController* controller = gtk::controller_of(e.webview());
        // A failed ASSERT returns from the lambda only; the test body carries on and still checks
        // the exit code.
        ASSERT_NE(controller, nullptr);
        // The script increments instead of assigning, so the value tells how often it ran: one run
        // gives 1, and a script that had already run twice would read 2.
        controller->evaluate("window.fromShell = (window.fromShell || 0) + 1");
        EXPECT_TRUE(e.wait_until([&] { return e.js("return window.fromShell") == 1; }, 5));
    });
    EXPECT_EQ(run.exit_code, 0);
}

// Records what the window emits, standing in for the bridge's event channel.
struct RecordingSink : ShellEventSink {
    // Events are copied in arrival order together with the label they were sent to, so front() is
    // the first event of the drag and back() the latest.
    std::vector<std::pair<std::string, ShellEvent>> events;
    void emit_to(const std::string& label, const ShellEvent& event) override { events.emplace_back(label, event); }
};

// Performs a real drag between two windows on a private display: the source window offers a file,
// the pointer carries it over the web view and releases it. The sink must record enter, over and
// drop, while the page's own drag listeners stay silent.
TEST(WebViewEvents, file_drags_become_shell_events_and_never_reach_the_page) {
    HttpServer server;
    server.html("/", "<!doctype html><body style='height:100vh'><script>window.seen = [];"
                     "for (const t of ['dragenter', 'dragover', 'drop']) addEventListener(t, e => seen.push(t));"
                     "</script></body>");
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/dropped.txt";
    std::ofstream(file) << "x";
    EngineOptions options = at(server.url("/"));
    options.private_display = true;
    EngineRun run = run_engine(options, [&](Engine& e) {
        RecordingSink sink;
        gtk::controller_of(e.webview())->set_event_sink(&sink);
        // The controller keeps a pointer to a sink on this lambda's stack. The guard is declared
        // after the sink, so it is destroyed first and clears the pointer on every way out,
        // including an early return from a failed ASSERT.
        struct Unset {
            WebKitWebView* view;
            ~Unset() { gtk::controller_of(view)->set_event_sink(nullptr); }
        } unset{e.webview()};

        // A small window of our own offers the file, as a file manager would.
        GtkWidget* source_window = gtk_window_new();
        GtkWidget* label = gtk_label_new("drag me");
        gtk_widget_set_size_request(label, 120, 120);
        gtk_window_set_child(GTK_WINDOW(source_window), label);
        GtkDragSource* drag = gtk_drag_source_new();
        GFile* gfile = g_file_new_for_path(file.c_str());
        GSList* files = g_slist_append(nullptr, gfile);
        GdkFileList* list = gdk_file_list_new_from_list(files);
        gtk_drag_source_set_content(drag, gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list));
        gtk_drag_source_set_actions(drag, GDK_ACTION_COPY);
        // The widget takes ownership of the controller, so drag is not released separately and
        // goes away with the window.
        gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(drag));
        gtk_window_present(GTK_WINDOW(source_window));
        // The window has to be mapped before it is moved and pressed on below.
        e.wait_until([&] { return gtk_widget_get_mapped(source_window); });
        e.spin(0.3);
        GdkSurface* s = gtk_native_get_surface(GTK_NATIVE(source_window));
        // GTK 4 has no call to position a toplevel, so Xlib moves it. At 1300,100 the later press
        // at 1360,160 falls 60 pixels in from the left and top, within the 120 pixel label.
        XMoveWindow(gdk_x11_display_get_xdisplay(gdk_surface_get_display(s)), gdk_x11_surface_get_xid(s), 1300, 100);
        e.spin(0.3);

        bool began = false;
        // A lambda with a capture cannot become a C callback, so the flag travels as user data;
        // the unary plus turns the lambda into a plain function pointer for G_CALLBACK.
        g_signal_connect(drag, "drag-begin", G_CALLBACK(+[](GtkDragSource*, GdkDrag*, gpointer b) {
                             *static_cast<bool*>(b) = true;
                         }),
                         &began);
        // Step by step, so GTK sees the drag threshold crossed and the pointer arrive.
        std::system("xdotool mousemove 1360 160 mousedown 1");
        e.spin(0.2);
        // Fifteen moves from x 1350 down to 650, with the loop spinning after each so that GTK
        // handles them as separate motions and not as one jump.
        for (int x = 1350; x > 600; x -= 50) {
            std::system(("xdotool mousemove " + std::to_string(x) + " 200").c_str());
            e.spin(0.05);
        }
        ASSERT_TRUE(began);
        std::system("xdotool mousemove 600 320");
        e.spin(0.5);
        std::system("xdotool mouseup 1");
        // The drop arrives some time after the button release. The spin that follows gives any
        // later event time to arrive, which would then show up as back() and fail the check.
        e.wait_until([&] { return !sink.events.empty() && sink.events.back().second.name == kDragDropEvent; }, 5);
        e.spin(0.3);

        ASSERT_GE(sink.events.size(), 3u);
        EXPECT_EQ(sink.events.front().first, "main");
        EXPECT_EQ(sink.events.front().second.name, kDragEnterEvent);
        EXPECT_EQ(sink.events.front().second.payload["paths"], nlohmann::json::array({file}));
        // This refers to an element inside the sink's vector, so it is only read before the event
        // loop runs again; another event could reallocate the vector.
        const ShellEvent& drop = sink.events.back().second;
        EXPECT_EQ(drop.name, kDragDropEvent);
        EXPECT_EQ(drop.payload["paths"], nlohmann::json::array({file}));
        EXPECT_TRUE(drop.payload["position"]["x"].is_number_integer());
        bool saw_over = false;
        // The paths come with enter and drop only; over events must not carry them.
        for (const auto& [label_name, ev] : sink.events)
            if (ev.name == kDragOverEvent) {
                saw_over = true;
                EXPECT_FALSE(ev.payload.contains("paths"));
            }
        EXPECT_TRUE(saw_over);
        EXPECT_EQ(e.js("return window.seen"), nlohmann::json::array());
        EXPECT_EQ(uri_of(e), server.url("/"));

        gtk_window_destroy(GTK_WINDOW(source_window));
        // g_slist_free releases just the list node, so the GFile needs its own unref, and the
        // boxed file list made from them is freed separately.
        g_slist_free(files);
        g_object_unref(gfile);
        g_boxed_free(GDK_TYPE_FILE_LIST, list);
    });
    EXPECT_EQ(run.exit_code, 0);
}

// Logs both halves of a click with the fields the test compares. The tall body makes the click
// point hit BODY, and window.prevent lets the test cancel the release later on.
const char* kHistoryPage = R"(<!doctype html><body style="height:2000px">
<script>
window.log = [];
for (const type of ['mousedown', 'mouseup']) document.addEventListener(type, e => {
  window.log.push({type: e.type, button: e.button, buttons: e.buttons, detail: e.detail,
                   bubbles: e.bubbles, cancelable: e.cancelable, composed: e.composed,
                   target: e.target.tagName, x: e.x, clientX: e.clientX, pageY: e.pageY,
                   layerX: e.layerX, screenX: e.screenX, ctrl: e.ctrlKey, shift: e.shiftKey});
  if (window.prevent && type === 'mouseup') e.preventDefault();
});
</script></body>)";

TEST(WebViewEvents, back_and_forward_buttons_move_through_history_unless_the_release_is_prevented) {
    HttpServer server;
    server.html("/", kHistoryPage);
    EngineOptions options = at(server.url("/"));
    options.private_display = true;
    EngineRun run = run_engine(options, [&](Engine& e) {
        // pushState adds a history entry without loading anything, so going back and forward stays
        // in one document: the log survives and the server sees a single request.
        e.js("history.pushState({}, '', '#two')");
        ASSERT_TRUE(xdotool(e, "click 8"));
        EXPECT_TRUE(e.wait_until([&] { return e.js("return location.hash") == ""; }, 5));

        const nlohmann::json log = e.js("return window.log");
        ASSERT_EQ(log.size(), 2u) << log.dump();
        EXPECT_EQ(log[0]["type"], "mousedown");
        EXPECT_EQ(log[0]["button"], 3);
        // X button 8 becomes DOM button 3, while buttons is a bit mask: bit 3 gives 1 << 3 = 8. On
        // release the mask is empty again.
        EXPECT_EQ(log[0]["buttons"], 8);
        EXPECT_EQ(log[1]["type"], "mouseup");
        EXPECT_EQ(log[1]["buttons"], 0);
        for (const auto& entry : log) {
            EXPECT_EQ(entry["detail"], 1);
            EXPECT_EQ(entry["bubbles"], true);
            EXPECT_EQ(entry["cancelable"], true);
            EXPECT_EQ(entry["composed"], true);
            EXPECT_EQ(entry["target"], "BODY");
            EXPECT_EQ(entry["x"], entry["clientX"]);
            EXPECT_EQ(entry["layerX"], entry["clientX"]);
            // The pointer is 300 below the window's top, and pageY counts from the view's top, so
            // the height above the view is subtracted. With a 700 high window and a 660 high view
            // that is 300 - 40 = 260.
            EXPECT_EQ(entry["pageY"].get<double>(), 300 - gtk_widget_get_height(GTK_WIDGET(e.window())) +
                                                         gtk_widget_get_height(GTK_WIDGET(e.webview())));
            EXPECT_GE(entry["screenX"].get<double>(), entry["clientX"].get<double>());
        }

        ASSERT_TRUE(xdotool(e, "keydown shift click 9 keyup shift"));
        EXPECT_TRUE(e.wait_until([&] { return e.js("return location.hash") == "#two"; }, 5));
        // Entries 0 and 1 belong to the back click, 2 and 3 to the forward click, so index 3 is
        // the forward release.
        EXPECT_EQ(e.js("return window.log[3].button"), 4);
        EXPECT_EQ(e.js("return window.log[3].shift"), true);

        e.js("window.prevent = true");
        ASSERT_TRUE(xdotool(e, "click 8"));
        e.spin(0.5);
        EXPECT_EQ(e.js("return location.hash"), "#two");
        // Three clicks with two events each: the prevented one still reached the page, and only
        // the history step was dropped.
        EXPECT_EQ(e.js("return window.log.length"), 6);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(server.count("/"), 1);
}

TEST(WebViewEvents, zoom_keys_and_control_scrolling_leave_the_zoom_at_one) {
    HttpServer server;
    server.html("/", "<!doctype html><body style='height:5000px'><script>window.keys = 0;"
                     "addEventListener('keydown', () => window.keys++)</script></body>");
    EngineOptions options = at(server.url("/"));
    options.private_display = true;
    EngineRun run = run_engine(options, [&](Engine& e) {
        const nlohmann::json before = e.js("return [innerWidth, devicePixelRatio]");
        // The leading click gives the page keyboard focus. The last key zooms in after the ctrl+0
        // reset, so a working zoom would not end at one by chance.
        ASSERT_TRUE(xdotool(e, "click 1 key ctrl+plus ctrl+equal ctrl+minus ctrl+minus ctrl+0 ctrl+KP_Add"));
        // X buttons 4 and 5 are wheel up and wheel down; two up against one down would leave a net
        // change if scrolling zoomed.
        ASSERT_TRUE(xdotool(e, "keydown ctrl click 4 click 4 click 5 keyup ctrl"));
        EXPECT_GE(e.js("return window.keys").get<int>(), 6);  // the keys did reach the page
        EXPECT_EQ(webkit_web_view_get_zoom_level(e.webview()), 1.0);
        EXPECT_EQ(e.js("return [innerWidth, devicePixelRatio]"), before);
    });
    EXPECT_EQ(run.exit_code, 0);
}

// The script a window with zoom keys on would get, run against a stand-in window object.
TEST(WebViewEvents, the_zoom_key_script_steps_by_a_fifth_and_clamps) {
    HttpServer server;
    server.html("/", "<!doctype html>zoom");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        WindowDefinition def;
        EXPECT_FALSE(zoom_script(def));
        def.zoom_hotkeys_enabled = true;
        const auto script = zoom_script(def);
        ASSERT_TRUE(script);
        // The fake window stores the script's listeners by event type and records each invoke.
        // Every invoke is rejected, so the levels must advance without a successful reply. Dumping
        // the script as JSON makes it a valid JavaScript string literal, and new Function binds
        // its "window" to the fake.
        const nlohmann::json levels = e.js("const calls = [], on = {};"
                                           "const fake = {addEventListener: (t, f) => { on[t] = f; },"
                                           "  __VANTORO_BRIDGE__: {invoke: (cmd, args) => { calls.push([cmd, args.value]);"
                                           "    return Promise.reject('refused'); }}};"
                                           "new Function('window', " + nlohmann::json(*script).dump() + ")(fake);"
                                           "const key = (k, ctrl = true) => on.keydown({key: k, ctrlKey: ctrl});"
                                           "key('='); key('+'); key('-'); key('x'); key('=', false); key('0');"
                                           "for (let i = 0; i < 60; i++) key('=');"
                                           "const high = calls[calls.length - 1][1];"
                                           "for (let i = 0; i < 60; i++) key('-');"
                                           "const low = calls[calls.length - 1][1];"
                                           "let prevented = 0;"
                                           "const wheel = (dy, ctrl = true) => on.wheel({deltaY: dy, ctrlKey: ctrl,"
                                           "  preventDefault: () => prevented++});"
                                           "key('0'); wheel(-1); wheel(3); wheel(-1, false);"
                                           "return {first: calls.slice(0, 4), high, low, last: calls.slice(-3).map(c => c[1]),"
                                           "        prevented, count: calls.length};");
        ASSERT_TRUE(levels.is_object()) << levels.dump();
        EXPECT_EQ(levels["first"][0][0], "plugin:webview|set_webview_zoom");
        EXPECT_NEAR(levels["first"][0][1].get<double>(), 1.2, 1e-9);
        EXPECT_NEAR(levels["first"][1][1].get<double>(), 1.4, 1e-9);
        EXPECT_NEAR(levels["first"][2][1].get<double>(), 1.2, 1e-9);
        EXPECT_EQ(levels["first"][3][1], 1);  // "x" and an unmodified "=" changed nothing
        // Sixty steps of 0.2 from 1 would reach 13, so the upper limit of 10 applies; sixty steps
        // down from there stop at 0.2.
        EXPECT_EQ(levels["high"], 10);
        EXPECT_NEAR(levels["low"].get<double>(), 0.2, 1e-9);
        EXPECT_EQ(levels["last"][0], 1);
        EXPECT_NEAR(levels["last"][1].get<double>(), 1.2, 1e-9);
        // A wheel delta of 3 moves one step, just like a delta of 1: only the sign counts, so 1.2
        // goes back to 1.0.
        EXPECT_NEAR(levels["last"][2].get<double>(), 1.0, 1e-9);
        EXPECT_EQ(levels["prevented"], 2);
        // Four calls from the first keys, 120 from the two loops and three from the reset and the
        // two control scrolls. Steps at a limit still send a call.
        EXPECT_EQ(levels["count"], 4 + 120 + 3);
    });
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace vantoro::test
