#pragma once
// Engine-test harness: runs the real GTK back end and WebKitGTK in a child process (a
// fresh GTK per run), with a context whose start URL the test chooses, and lets the test
// body drive the page from inside the shell's own main loop.
//
//   HttpServer server;
//   server.html("/", "<p>hi</p>");
//   EngineRun run = run_engine({.start_url = server.url("/")}, [&](Engine& e) {
//       EXPECT_EQ(e.js("return document.title"), "");
//   });   // the body returning closes the window as the close button would
//   EXPECT_EQ(run.exit_code, 0);
//
// EXPECT/ASSERT inside the body work: failures in the child fail the test.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit/webkit.h>

#include "shell/gtk/gtk_backend.h"
#include "tests/engine/http_server.h"

namespace vantoro::test {

struct EngineOptions {
    std::string start_url;                 // empty: the configured start URL
    std::string data_dir;                  // empty: a fresh temporary directory
    std::vector<std::pair<std::string, std::string>> env;  // set in the child before GTK starts; empty unsets
    bool fail_window_creation = false;
    bool wait_for_load = true;             // the body starts after the first load finished
    bool close_after_body = true;          // close the window like the close button
    // A virtual X server of the run's own: real input (xdotool) must not reach the
    // windows of tests running beside it on a shared display.
    bool private_display = false;
    // The private X server with a window manager (openbox) that places, frames and
    // minimises windows itself.
    bool window_manager = false;
    // A Wayland compositor of the run's own (weston, headless) instead of X11.
    bool wayland = false;
    // A D-Bus session bus of the run's own; without it the shell finds no session bus.
    bool session_bus = false;
    // Register as the single instance on the session bus (tests otherwise run side by side).
    bool unique = false;
    int timeout_seconds = 90;
};

struct EngineRun {
    int exit_code = -1;        // the shell's exit status
    bool body_failed = false;  // an EXPECT/ASSERT failed inside the body
    bool timed_out = false;
    std::string stderr_text;   // everything the shell wrote to standard error
};

class Engine {
public:
    gtk::WebViewHost& host() { return *host_; }
    WebKitWebView* webview() { return host_->webview; }
    GtkWindow* window() { return host_->window; }
    Shell& shell() { return host_->shell; }
    gtk::GtkBackend& backend() { return *backend_; }
    const std::string& data_dir() const { return data_dir_; }

    // Runs `body` as the body of an async function in the page's main frame and returns
    // its awaited result as JSON (undefined becomes null). A thrown exception or timeout
    // fails the test and returns {"__error": message}.
    nlohmann::json js(const std::string& body, double timeout_seconds = 10);
    // Spins the main loop until pred() holds; false on timeout.
    bool wait_until(const std::function<bool()>& pred, double timeout_seconds = 10);
    void spin(double seconds);
    // Waits until `count` loads have finished in total (counting from the web view's start).
    bool wait_loads(int count, double timeout_seconds = 10);
    int loads_finished() const { return loads_finished_; }
    // What the shell has written to its standard error so far (the run's stderr file).
    std::string stderr_so_far() const;
    // As the title bar's close button does.
    void close_window();
    bool window_open() const;

    // Set by the harness.
    gtk::WebViewHost* host_ = nullptr;
    gtk::GtkBackend* backend_ = nullptr;
    std::string data_dir_;
    int loads_finished_ = 0;
};

EngineRun run_engine(const EngineOptions& options, std::function<void(Engine&)> body);

// A shell started by start_engine that runs beside the test (and beside other shells)
// until wait(); one never waited for is killed with its object.
class EngineProcess {
public:
    struct State;
    explicit EngineProcess(std::unique_ptr<State> state);
    ~EngineProcess();
    EngineProcess(EngineProcess&&) noexcept;
    // Waits for the shell to end (at most the run's timeout) and says how it ended.
    EngineRun wait();

private:
    std::unique_ptr<State> state_;
};

EngineProcess start_engine(const EngineOptions& options, std::function<void(Engine&)> body);

// A fresh directory under the system's temporary directory.
std::string make_temp_dir();

// Polls pred in the test's own process (outside any shell's loop) until it holds; false
// after `seconds`.
bool eventually(const std::function<bool()>& pred, double seconds);

// Everything in a file, "" when it cannot be read.
std::string file_contents(const std::string& path);

}  // namespace vantoro::test
