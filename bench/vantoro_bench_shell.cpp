// The product's own start-up and GTK back end, pointed at a page the benchmark serves.
// Everything but the start URL is the product's, so its cost is the product's.
//
//   vantoro_bench_shell [--timing] [--slow-load-ms N] [--without PART]... URL
//   vantoro_bench_shell --renderer
// --renderer prints, as one JSON object, the renderer environment the shell picks on this
// machine, whether it turns the engine's compositing off, how long gathering the facts
// took, and what the GL renderer probe (which the shell runs only where a render node
// exists) finds and costs when run here regardless.
// With --timing one line goes to standard error when the event loop is about to be
// entered: "vantoro-timing: startup_us=N context_build_us=N context_wait_us=N" (the
// time since main, the time building the context took, and the time main waited for
// the context thread in total).
// --slow-load-ms N makes the shell's transport script spin N ms at document start: a shell
// slowed on purpose, which the benchmark must tell from the shell as it is.
// --without PART leaves one of the shell's additions to the engine out, to measure what it
// costs: "navigation" (its web view signal handlers: policy, commit, load, crash),
// "decide-policy" or "load-changed" (one of those handlers), "downloads" (the network
// session's download handler), "page-scripts" (its scripts at
// document start). Each is taken off once the window exists, before its first request.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include "shell/scheme/assets.h"
#include "shell/app/context.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/gtk_renderer.h"
#include "shell/app/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

long long micros_since(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t).count();
}

struct Timing {
    bool enabled = false;
    Clock::time_point main_start;
    long long build_us = 0;
    long long wait_us = 0;
};

// Forwards to the real back end; notes the moment the loop is entered.
class TimedBackend final : public vantoro::Backend {
public:
    TimedBackend(vantoro::gtk::GtkBackend& inner, Timing& timing, double slow_load_ms)
        : inner_(inner), timing_(timing), slow_load_ms_(slow_load_ms) {}
    vantoro::Platform& platform() override { return inner_.platform(); }
    vantoro::Result<void> construct(vantoro::Shell& shell) override {
        if (slow_load_ms_ > 0)
            shell.transport_script = "{const end=performance.now()+" + std::to_string(slow_load_ms_) +
                                     ";while(performance.now()<end){}}\n" + shell.transport_script;
        return inner_.construct(shell);
    }
    void remove_left_downloads(const std::atomic<bool>& stop) override { inner_.remove_left_downloads(stop); }
    vantoro::Result<int> run(vantoro::Shell& shell) override {
        if (timing_.enabled) {
            std::fprintf(stderr, "vantoro-timing: startup_us=%lld context_build_us=%lld context_wait_us=%lld\n",
                         micros_since(timing_.main_start), timing_.build_us, timing_.wait_us);
            std::fflush(stderr);
        }
        return inner_.run(shell);
    }

private:
    vantoro::gtk::GtkBackend& inner_;
    Timing& timing_;
    double slow_load_ms_;
};

// Takes the named parts off the main window's web view, before its first request.
void leave_out(const std::set<std::string>& parts, vantoro::gtk::WebViewHost& host) {
    if (parts.count("navigation"))
        g_signal_handlers_disconnect_matched(host.webview, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             host.record.get());
    for (const char* signal : {"decide-policy", "load-changed"})
        if (parts.count(signal))
            g_signal_handlers_disconnect_matched(host.webview, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                                 g_signal_lookup(signal, WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr,
                                                 host.record.get());
    if (parts.count("downloads") && host.session)
        g_signal_handlers_disconnect_matched(host.session, G_SIGNAL_MATCH_ID,
                                             g_signal_lookup("download-started", WEBKIT_TYPE_NETWORK_SESSION), 0,
                                             nullptr, nullptr, nullptr);
    if (parts.count("page-scripts")) webkit_user_content_manager_remove_all_scripts(host.content);
}

}  // namespace

// The renderer string of the GL a surfaceless EGL display gives this process, the driver
// GTK's GL renderer would load: what a probe at start-up would learn, and what it costs.
std::optional<std::string> probe_gl_renderer() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return std::nullopt;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return std::nullopt;
    std::optional<std::string> renderer;
    if (eglBindAPI(EGL_OPENGL_ES_API)) {
        const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        if (context != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
                if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer = name;
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
    }
    eglTerminate(display);
    return renderer;
}

int print_renderer_choice() {
    const Clock::time_point t0 = Clock::now();
    const vantoro::RendererChoice choice = vantoro::gtk::renderer_choice();
    const long long choice_us = micros_since(t0);
    const Clock::time_point t1 = Clock::now();
    const auto probe = probe_gl_renderer();
    const long long probe_us = micros_since(t1);
    nlohmann::json pairs = nlohmann::json::array();
    for (const auto& [name, value] : choice.environment) pairs.push_back({name, value});
    const nlohmann::json out{{"env", pairs},
                             {"compositing_off", choice.compositing_off},
                             {"choice_ms", choice_us / 1000.0},
                             {"probe_ms", probe_us / 1000.0},
                             {"probe", probe ? nlohmann::json(*probe) : nlohmann::json()}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--renderer") == 0) return print_renderer_choice();
    Timing timing;
    timing.main_start = Clock::now();
    std::string url;
    double slow_load_ms = 0;
    std::set<std::string> without;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timing") == 0) timing.enabled = true;
        else if (std::strcmp(argv[i], "--slow-load-ms") == 0 && i + 1 < argc) slow_load_ms = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--without") == 0 && i + 1 < argc) without.insert(argv[++i]);
        else url = argv[i];
    }
    if (url.empty()) {
        std::fprintf(stderr, "usage: vantoro_bench_shell [--timing] [--slow-load-ms N] [--without PART]... URL\n");
        return 2;
    }

    vantoro::StartupSeams seams = vantoro::default_seams();
    seams.build_context = [&timing, url] {
        const Clock::time_point start = Clock::now();
        vantoro::ContextOptions options;
        options.start_url = url;
        auto context = vantoro::build_context(vantoro::embedded_assets(), options);
        timing.build_us = micros_since(start);
        return context;
    };
    seams.run_on_thread = [&timing](std::function<void()> work, std::size_t stack) {
        const Clock::time_point start = Clock::now();
        auto started = vantoro::run_on_new_thread(std::move(work), stack);
        timing.wait_us = micros_since(start);
        return started;
    };

    vantoro::gtk::GtkOptions options;
    if (!without.empty())
        options.on_window_created = [without](vantoro::gtk::WebViewHost& host) { leave_out(without, host); };
    vantoro::gtk::GtkBackend backend(std::move(options));
    TimedBackend timed(backend, timing, slow_load_ms);
    return vantoro::run_main(timed, seams);
}
