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

#include "shell/gtk/gtk_webview_events.h"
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

std::string uri_of(Engine& e) {
    const char* uri = webkit_web_view_get_uri(e.webview());
    return uri ? uri : "";
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An X server of the test's own: real input must not reach windows of tests running
// beside it on a shared display.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number_ += c;
        ::close(fds[0]);
    }
    ~PrivateDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ok() const { return !number_.empty(); }
    std::string name() const { return ":" + number_; }

private:
    pid_t pid_ = -1;
    std::string number_;
};

// Real X input through the virtual server, so the events travel GTK's whole path.
bool xdotool(Engine& e, const std::string& args) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(e.window()));
    if (!surface || !GDK_IS_X11_SURFACE(surface)) return false;
    const std::string cmd =
        "xdotool mousemove --window " + std::to_string(gdk_x11_surface_get_xid(surface)) + " 300 300 " + args;
    const bool ok = std::system(cmd.c_str()) == 0;
    e.spin(0.3);
    return ok;
}

TEST(WebViewEvents, links_to_other_sites_and_the_app_scheme_root_navigate_the_window) {
    HttpServer home, other;
    other.html("/there", "<!doctype html><title>there</title>");
    home.html("/", "<!doctype html><a id=l href='" + other.url("/there") + "'>go</a>");
    EngineRun run = run_engine(at(home.url("/")), [&](Engine& e) {
        e.js("document.getElementById('l').click()");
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
        EXPECT_EQ(e.js("return window.open('/popup') === null"), true);
        EXPECT_EQ(e.js("return window.open('/popup', 'named', 'width=200') === null"), true);
        e.js("document.getElementById('l').click()");
        e.spin(1.0);
        EXPECT_EQ(uri_of(e), server.url("/"));
        EXPECT_EQ(e.js("return window.marker"), 1);
        EXPECT_EQ(g_list_length(gtk_application_get_windows(e.backend().application())), 1u);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(server.count("/popup"), 0);
}

TEST(WebViewEvents, downloads_land_in_downloads_with_a_counter_and_the_page_stays) {
    HttpServer server;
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
    const std::string home = make_temp_dir();
    const fs::path downloads = fs::path(home) / "Downloads";
    EngineRun run = run_engine(at(server.url("/"), {{"HOME", home}}), [&](Engine& e) {
        e.js("window.marker = 1");
        const auto fetched = [&](const fs::path& p, const std::string& body) {
            return e.wait_until([&] { return fs::exists(p) && read_file(p) == body; }, 15);
        };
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
    EXPECT_FALSE(fs::exists(fs::path(home).parent_path() / "escaped.txt"));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(downloads)) ++entries;
    EXPECT_EQ(entries, 5);
}

TEST(WebViewEvents, script_dialogs_return_at_once_without_a_panel) {
    HttpServer server;
    server.html("/", "<!doctype html>dialogs");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        EXPECT_EQ(e.js("return [alert('a') === undefined, confirm('c'), prompt('p', 'default')]", 5),
                  nlohmann::json::parse("[true, false, null]"));
        EXPECT_EQ(g_list_length(gtk_application_get_windows(e.backend().application())), 1u);
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(WebViewEvents, a_terminated_web_process_reloads_the_page) {
    HttpServer server;
    server.html("/", "<!doctype html><script>localStorage.loads = Number(localStorage.loads || 0) + 1</script>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        EXPECT_EQ(e.js("return localStorage.loads"), "1");
        webkit_web_view_terminate_web_process(e.webview());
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
        EarlyScriptQueue* queue = gtk::early_script_queue(e.webview());
        ASSERT_NE(queue, nullptr);
        EXPECT_TRUE(queue->committed());
        queue->evaluate("window.fromShell = (window.fromShell || 0) + 1");
        EXPECT_TRUE(e.wait_until([&] { return e.js("return window.fromShell") == 1; }, 5));
    });
    EXPECT_EQ(run.exit_code, 0);
}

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
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    EngineRun run = run_engine(at(server.url("/"), {{"DISPLAY", display.name()}}), [&](Engine& e) {
        e.js("history.pushState({}, '', '#two')");
        ASSERT_TRUE(xdotool(e, "click 8"));
        EXPECT_TRUE(e.wait_until([&] { return e.js("return location.hash") == ""; }, 5));

        const nlohmann::json log = e.js("return window.log");
        ASSERT_EQ(log.size(), 2u) << log.dump();
        EXPECT_EQ(log[0]["type"], "mousedown");
        EXPECT_EQ(log[0]["button"], 3);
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
            EXPECT_EQ(entry["pageY"].get<double>(), 300 - gtk_widget_get_height(GTK_WIDGET(e.window())) +
                                                         gtk_widget_get_height(GTK_WIDGET(e.webview())));
            EXPECT_GE(entry["screenX"].get<double>(), entry["clientX"].get<double>());
        }

        ASSERT_TRUE(xdotool(e, "keydown shift click 9 keyup shift"));
        EXPECT_TRUE(e.wait_until([&] { return e.js("return location.hash") == "#two"; }, 5));
        EXPECT_EQ(e.js("return window.log[3].button"), 4);
        EXPECT_EQ(e.js("return window.log[3].shift"), true);

        e.js("window.prevent = true");
        ASSERT_TRUE(xdotool(e, "click 8"));
        e.spin(0.5);
        EXPECT_EQ(e.js("return location.hash"), "#two");
        EXPECT_EQ(e.js("return window.log.length"), 6);
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(server.count("/"), 1);
}

TEST(WebViewEvents, zoom_keys_and_control_scrolling_leave_the_zoom_at_one) {
    HttpServer server;
    server.html("/", "<!doctype html><body style='height:5000px'><script>window.keys = 0;"
                     "addEventListener('keydown', () => window.keys++)</script></body>");
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    EngineRun run = run_engine(at(server.url("/"), {{"DISPLAY", display.name()}}), [&](Engine& e) {
        const nlohmann::json before = e.js("return [innerWidth, devicePixelRatio]");
        ASSERT_TRUE(xdotool(e, "click 1 key ctrl+plus ctrl+equal ctrl+minus ctrl+minus ctrl+0 ctrl+KP_Add"));
        ASSERT_TRUE(xdotool(e, "keydown ctrl click 4 click 4 click 5 keyup ctrl"));
        EXPECT_GE(e.js("return window.keys").get<int>(), 6);  // the keys did reach the page
        EXPECT_EQ(webkit_web_view_get_zoom_level(e.webview()), 1.0);
        EXPECT_EQ(e.js("return [innerWidth, devicePixelRatio]"), before);
    });
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace vantoro::test
