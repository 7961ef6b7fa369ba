#include "tests/engine/harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "shell/app/context.h"
#include "shell/app/startup.h"

namespace vantoro::test {

// Tests pred before the deadline, so it is tried at least once even with zero seconds. It sleeps
// between tries instead of running a main loop, because it serves the parent process, where the
// shell's loop does not run.
bool eventually(const std::function<bool()>& pred, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantoro-test-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable, NUL-terminated
    // copy of the pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return "/tmp";
    return buf.data();
}

namespace {

// A helper process of one run's own (X server, window manager, compositor, bus), ended
// with the run.
class Helper {
public:
    Helper() = default;
    // A copy would hold the same pid, and both destructors would then signal and reap it.
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper() { stop(); }

    // Starts argv with the extra environment; {fd} in an argument becomes the number of a
    // pipe whose first line the helper writes when it is ready (read into `line`).
    bool start(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& env = {},
               bool read_line = false) {
        // A plain pipe without close-on-exec, because the helper must inherit the write end across
        // execvp. If that end is descriptor 7, "{fd}" in an argument becomes "7".
        int fds[2] = {-1, -1};
        if (read_line && ::pipe(fds) != 0) return false;
        for (std::string& a : argv)
            if (auto at = a.find("{fd}"); at != std::string::npos) a.replace(at, 4, std::to_string(fds[1]));
        pid_ = ::fork();
        if (pid_ == 0) {
            if (read_line) ::close(fds[0]);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        // Without a ready line, success only means that fork worked. A program that cannot be
        // executed exits with 127 in the child unnoticed here, so callers poll for a sign of
        // readiness afterwards.
        if (!read_line) return pid_ > 0;
        ::close(fds[1]);
        // The parent's write end is closed by now, so a helper that exits without writing gives
        // end of file instead of blocking the read. The line then stays empty and start reports
        // failure.
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(fds[0]);
        return !line.empty();
    }
    // Waiting after SIGTERM reaps the helper, and resetting pid_ makes a second call do nothing.
    // The check for a positive pid matters: kill with -1 would signal every process the user may
    // signal.
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    std::string line;

private:
    pid_t pid_ = -1;
};

// The window manager has taken over the screen once it names itself on the root window.
bool window_manager_running(const std::string& display) {
    const std::string command = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return false;
    char buf[256] = {};
    // xprop prints "window id" only when the property is set; without a window manager its first
    // line says something else and the caller tries again.
    const bool found = std::fgets(buf, sizeof buf, out) && std::strstr(buf, "window id");
    ::pclose(out);
    return found;
}

// The helpers a run asked for, and the environment its shell gets from them.
struct RunEnvironment {
    // Members are destroyed in reverse order, so the bus, compositor and window manager end before
    // the X server they may be connected to.
    Helper x_server, window_manager, compositor, bus;
    std::string runtime_dir;
    std::string error;

    // Changes the options it is given: addresses are appended to env, and private_display may be
    // switched on. The X server comes first because the window manager and the bus need its
    // display number. After a failure, the helpers already running are ended by their destructors.
    bool start(EngineOptions& options) {
        // Runs with a bus or a compositor of their own get an X display of their own too:
        // the accessibility bus a session bus starts registers itself on the display and
        // outlives the run there, which crashed other tests' shells on the shared one.
        if (options.window_manager || options.session_bus || options.wayland) options.private_display = true;
        if (options.private_display) {
            if (!x_server.start({"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                                {}, true))
                return fail("cannot start a private X server");
            // Xvfb writes the display number it picked as its ready line, so a line of "99" makes
            // the display ":99".
            const std::string display = ":" + x_server.line;
            options.env.emplace_back("DISPLAY", display);
            if (options.window_manager) {
                if (!window_manager.start({"openbox", "--sm-disable"}, {{"DISPLAY", display}}) ||
                    !eventually([&] { return window_manager_running(display); }, 10))
                    return fail("cannot start the window manager (openbox)");
            }
        }
        if (options.wayland) {
            runtime_dir = make_temp_dir();
            ::chmod(runtime_dir.c_str(), 0700);
            // The fixed socket name cannot clash with a run beside this one, because each run has
            // a runtime directory of its own. The socket's appearance there is the sign that
            // weston is ready.
            const std::string socket = "wayland-vantoro";
            if (!compositor.start({"weston", "--backend=headless-backend.so", "--socket=" + socket, "--width=1600",
                                   "--height=1000", "--idle-time=0"},
                                  {{"XDG_RUNTIME_DIR", runtime_dir}}) ||
                !eventually([&] { return ::access((runtime_dir + "/" + socket).c_str(), F_OK) == 0; }, 10))
                return fail("cannot start the Wayland compositor (weston)");
            options.env.emplace_back("XDG_RUNTIME_DIR", runtime_dir);
            options.env.emplace_back("WAYLAND_DISPLAY", socket);
            // The child has both DISPLAY and WAYLAND_DISPLAY set in such a run, so the back end is
            // named outright.
            options.env.emplace_back("GDK_BACKEND", "wayland");
        }
        if (options.session_bus) {
            // What the bus starts (the accessibility bus among them) registers itself on
            // the run's own display, never on the shared one.
            std::vector<std::pair<std::string, std::string>> bus_env;
            if (options.private_display) bus_env.emplace_back("DISPLAY", ":" + x_server.line);
            // --nofork keeps the daemon at the pid that Helper forked; a daemon that put itself in
            // the background would escape stop().
            if (!bus.start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"}, bus_env,
                           true))
                return fail("cannot start a session bus (dbus-daemon)");
            options.env.emplace_back("DBUS_SESSION_BUS_ADDRESS", bus.line);
        }
        return true;
    }
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
};

// Shared by Engine::js and its completion callback. The callback fills in result or error first
// and sets done last, which ends the wait in js.
struct JsCall {
    bool done = false;
    nlohmann::json result;
    std::string error;
};

void on_js_finished(GObject* source, GAsyncResult* res, gpointer data) {
    auto* call = static_cast<JsCall*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
    if (!value) {
        call->error = error ? error->message : "unknown JavaScript error";
        if (error) g_error_free(error);
    } else {
        // A body without a return statement gives undefined, which is reported as JSON null.
        if (jsc_value_is_undefined(value) || jsc_value_is_null(value)) {
            call->result = nullptr;
        } else {
            gchar* json = jsc_value_to_json(value, 0);
            // Parsing with exceptions off yields a discarded value for bad text, so no C++
            // exception passes through GLib's C frames.
            call->result = json ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
            g_free(json);
        }
        g_object_unref(value);
    }
    call->done = true;
}

}  // namespace

// Starts the asynchronous call, then runs the main loop until the callback sets done, so other
// shell events are handled meanwhile. Both kinds of failure are recorded with ADD_FAILURE, which
// does not stop the body; the caller goes on with the "__error" object.
nlohmann::json Engine::js(const std::string& body, double timeout_seconds) {
    auto* call = new JsCall;  // outlives a timeout: the callback may still arrive
    webkit_web_view_call_async_javascript_function(webview(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_js_finished, call);
    if (!wait_until([&] { return call->done; }, timeout_seconds)) {
        ADD_FAILURE() << "JavaScript timed out: " << body;
        return {{"__error", "timeout"}};
    }
    // The result and the error are copied out because call is deleted before they are used.
    nlohmann::json out = call->error.empty() ? call->result : nlohmann::json{{"__error", call->error}};
    const std::string error = call->error;
    delete call;
    if (!error.empty()) ADD_FAILURE() << "JavaScript failed: " << error << "\n in: " << body;
    return out;
}

bool Engine::wait_until(const std::function<bool()>& pred, double timeout_seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Wake up at least every 10 ms so that the deadline is honoured without events.
        bool fired = false;
        // The timer gives the blocking iteration below something to wake up for.
        guint tick = g_timeout_add(
            10,
            [](gpointer f) -> gboolean {
                *static_cast<bool*>(f) = true;
                return G_SOURCE_REMOVE;
            },
            &fired);
        g_main_context_iteration(nullptr, TRUE);
        // The timer holds a pointer to fired on this stack frame, so a timer still pending must be
        // removed before the frame's variable goes. One that has fired has already removed itself,
        // and removing it again would make GLib complain.
        if (!fired) g_source_remove(tick);
    }
    return true;
}

void Engine::spin(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The extra second keeps wait_until's own deadline behind the predicate's, so the predicate
    // normally ends the wait.
    wait_until([&] { return std::chrono::steady_clock::now() > deadline; }, seconds + 1);
}

bool Engine::wait_loads(int count, double timeout_seconds) {
    // The count is a total: wait_loads(1) returns at once when the first load is already over. To
    // wait for a further load, ask for loads_finished() + 1 before starting it.
    return wait_until([&] { return loads_finished_ >= count; }, timeout_seconds);
}

namespace {

std::string whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string file_contents(const std::string& path) { return whole_file(path); }

// The child's standard error is the run's stderr file.
std::string Engine::stderr_so_far() const { return whole_file("/proc/self/fd/2"); }

void Engine::close_window() {
    // gtk_window_close asks for a close through the close-request signal, so the shell's handlers
    // take part, which destroying the window directly would bypass.
    if (window_open()) gtk_window_close(window());
}

bool Engine::window_open() const { return host_ != nullptr; }

namespace {

// Lives on child_main's stack. The signal handlers and the idle callback keep pointers into it,
// which stay valid because child_main does not return.
struct ChildState {
    Engine engine;
    const EngineOptions* options = nullptr;
    std::function<void(Engine&)>* body = nullptr;
    bool body_ran = false;
};

// A forked child holds only the thread that forked it: an exception unwinding out of the
// body into the test's own frames would run their destructors (joining threads the child
// does not have) and hang the run. It is a failure of the body instead.
void run_body(std::function<void(Engine&)>& body, Engine& engine) {
    try {
        body(engine);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the test body threw: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "the test body threw";
    }
}

[[noreturn]] void child_main(const EngineOptions& options, std::function<void(Engine&)>& body, int report_fd,
                             const std::string& data_dir) {
    // Line by line, so that what the body printed is there even if the run is killed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (const auto& [k, v] : options.env) {
        if (v.empty())
            ::unsetenv(k.c_str());
        else
            ::setenv(k.c_str(), v.c_str(), 1);
    }
    ChildState state;
    state.options = &options;
    state.body = &body;
    state.engine.data_dir_ = data_dir;

    gtk::GtkOptions gtk_options;
    gtk_options.data_dir = data_dir + "/data";
    gtk_options.cache_dir = data_dir + "/cache";
    gtk_options.non_unique = !options.unique;
    gtk_options.fail_window_creation = options.fail_window_creation;
    gtk_options.on_window_created = [&state](gtk::WebViewHost& host) {
        state.engine.host_ = &host;
        g_signal_connect(host.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                             static_cast<Engine*>(d)->host_ = nullptr;
                         }),
                         &state.engine);
        g_signal_connect(host.webview, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer d) {
                             if (event == WEBKIT_LOAD_FINISHED) ++static_cast<Engine*>(d)->loads_finished_;
                         }),
                         &state.engine);
        g_idle_add(
            [](gpointer d) -> gboolean {
                auto* s = static_cast<ChildState*>(d);
                if (s->options->wait_for_load && !s->engine.wait_loads(1, 30))
                    ADD_FAILURE() << "the start page did not finish loading";
                run_body(*s->body, s->engine);
                s->body_ran = true;
                if (s->options->close_after_body) s->engine.close_window();
                return G_SOURCE_REMOVE;
            },
            &state);
    };
    gtk::GtkBackend backend(gtk_options);
    state.engine.backend_ = &backend;

    StartupSeams seams = default_seams();
    if (!options.start_url.empty()) {
        const std::string url = options.start_url;
        seams.build_context = [url] {
            ContextOptions context_options;
            context_options.start_url = url;
            return build_context(embedded_assets(), context_options);
        };
    }
    int status = 1;
    try {
        status = run_main(backend, seams);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the shell threw: " << e.what();
    } catch (...) {
        ADD_FAILURE() << "the shell threw";
    }
    nlohmann::json report{{"exit", status}, {"failed", ::testing::Test::HasFailure()}};
    const std::string text = report.dump() + "\n";
    (void)!::write(report_fd, text.data(), text.size());
    std::fflush(stdout);
    std::_Exit(status);
}

}  // namespace

struct EngineProcess::State {
    EngineOptions options;
    RunEnvironment environment;
    pid_t pid = -1;
    int report_fd = -1;
    std::string stderr_path;
    bool failed_to_start = false;
};

EngineProcess::EngineProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
EngineProcess::EngineProcess(EngineProcess&&) noexcept = default;

EngineProcess::~EngineProcess() {
    if (!state_) return;
    if (state_->pid > 0) {
        ::kill(state_->pid, SIGKILL);
        ::waitpid(state_->pid, nullptr, 0);
    }
    if (state_->report_fd >= 0) ::close(state_->report_fd);
}

EngineProcess start_engine(const EngineOptions& given, std::function<void(Engine&)> body) {
    auto state = std::make_unique<EngineProcess::State>();
    state->options = given;
    EngineOptions& options = state->options;
    if (!state->environment.start(options)) {
        ADD_FAILURE() << state->environment.error;
        state->failed_to_start = true;
        return EngineProcess(std::move(state));
    }
    const std::string data_dir = options.data_dir.empty() ? make_temp_dir() : options.data_dir;
    state->stderr_path = make_temp_dir() + "/stderr.txt";
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        state->failed_to_start = true;
        return EngineProcess(std::move(state));
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        int err = ::open(state->stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) ::dup2(err, 2);
        child_main(options, body, pipe_fds[1], data_dir);
    }
    ::close(pipe_fds[1]);
    state->pid = pid;
    state->report_fd = pipe_fds[0];
    return EngineProcess(std::move(state));
}

EngineRun EngineProcess::wait() {
    EngineRun run;
    if (!state_ || state_->failed_to_start || state_->pid <= 0) return run;
    const EngineOptions& options = state_->options;
    const pid_t pid = state_->pid;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    while (true) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            run.timed_out = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state_->pid = -1;
    std::string report;
    char buf[512];
    ssize_t n;
    while ((n = ::read(state_->report_fd, buf, sizeof buf)) > 0) report.append(buf, size_t(n));
    ::close(state_->report_fd);
    state_->report_fd = -1;

    run.stderr_text = whole_file(state_->stderr_path);

    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) run.exit_code = 128 + WTERMSIG(status);
    nlohmann::json parsed = nlohmann::json::parse(report, nullptr, false);
    if (parsed.is_object()) run.body_failed = parsed.value("failed", false);
    if (run.body_failed) ADD_FAILURE() << "the test body failed inside the shell";
    if (run.timed_out) ADD_FAILURE() << "the shell did not end within " << options.timeout_seconds << " s";
    if (run.body_failed || run.timed_out || (run.exit_code != 0 && !options.fail_window_creation))
        std::fprintf(stderr, "--- shell stderr ---\n%s--- end ---\n", run.stderr_text.c_str());
    return run;
}

EngineRun run_engine(const EngineOptions& options, std::function<void(Engine&)> body) {
    return start_engine(options, std::move(body)).wait();
}

}  // namespace vantoro::test
