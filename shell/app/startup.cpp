#include "shell/app/startup.h"

#include <pthread.h>
#include <sched.h>
#include <sys/random.h>  // getentropy, on glibc and macOS alike

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "bridge/bridge.h"
#include "bridge/invoke_key.h"
#include "bridge/scripts.h"
#include "shell/scheme/assets.h"
#include "support/diagnostics.h"

namespace vantoro {

void fatal(std::string_view report) {
    std::string line(report);
    // The empty check comes first because back() on an empty string is undefined; an empty report
    // prints a bare line break.
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // No destructors or atexit handlers: a half-built shell must not run them.
    std::_Exit(101);
}

namespace {
struct ThreadWork {
    std::function<void()> work;
};

void* thread_main(void* arg) {
    auto* w = static_cast<ThreadWork*>(arg);
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "context");
#endif
    w->work();
    return nullptr;
}
}  // namespace

Result<void> run_on_new_thread(std::function<void()> work, std::size_t stack_size) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr)) return make_error(std::strerror(rc));
    // pthread calls return the error number instead of setting errno. It is kept rather than
    // returned at once, so the attributes are destroyed on failure too.
    int rc = pthread_attr_setstacksize(&attr, stack_size);
#if defined(__linux__)
    // The caller only waits for this thread, so its CPU is about to be free: starting
    // there avoids queueing behind other work on a busy CPU (milliseconds under load).
    if (int cpu = sched_getcpu(); rc == 0 && cpu >= 0) {
        cpu_set_t here;
        CPU_ZERO(&here);
        CPU_SET(cpu, &here);
        // The result is ignored because placement affects speed only.
        pthread_attr_setaffinity_np(&attr, sizeof here, &here);
    }
#endif
    // The new thread uses this object in the caller's frame, so the join below must come before
    // returning.
    ThreadWork w{std::move(work)};
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &w);
    pthread_attr_destroy(&attr);
    if (rc) return make_error(std::strerror(rc));
    pthread_join(thread, nullptr);
    return {};
}

Lifecycle::Observer page_objects_release(PageObjects& objects) {
    return [&objects](const LifecycleEvent& event) {
        if (event.kind == LifecycleEventKind::Exit) objects.release_all();
    };
}

StartupSeams default_seams() {
    StartupSeams seams;
    seams.entropy = [](void* buffer, std::size_t length) { return ::getentropy(buffer, length); };
    seams.run_on_thread = run_on_new_thread;
    seams.build_context = [] { return build_context(embedded_assets()); };
    return seams;
}

int run_main(Backend& backend, const StartupSeams& seams) {
    Result<std::string> key = generate_invoke_key(seams.entropy);
    if (!key) fatal(key.error().message);

    std::string transport = render_transport_script(*key);

    std::optional<Result<Context>> built;
    Result<void> started = seams.run_on_thread([&] { built.emplace(seams.build_context()); }, kContextThreadStack);
    if (!started) fatal("unable to create thread with 8MiB stack: " + started.error().message);
    if (!built || !*built) {
        const std::string reason = built ? built->error().message : "the context thread ended without a result";
        fatal(reason + "\nbuilding the application context failed");
    }
    const Context context = std::move(**built);

    Shell shell{context, std::move(*key), std::move(transport), nullptr, nullptr};
    Lifecycle lifecycle(context.config.app.windows, backend.platform(), kAppSchemeRoot);
    shell.lifecycle = &lifecycle;
    // The built-in command groups exist before the event loop; the exit event releases
    // the objects pages hold.
    Bridge bridge(shell.invoke_key, context.permissions);
    lifecycle.add_observer(page_objects_release(bridge.objects()));
    shell.bridge = &bridge;

    if (Result<void> constructed = backend.construct(shell); !constructed)
        fatal("error while running Vantoro: " + constructed.error().message);

    // Beside the start, never before the window: the folder may be slow or large.
    std::atomic<bool> stop_left_downloads{false};
    std::thread left_downloads([&] { backend.remove_left_downloads(stop_left_downloads); });

    Result<int> status = backend.run(shell);
    if (!status) fatal("Failed to setup app: " + status.error().message);
    stop_left_downloads = true;
    left_downloads.join();
    flush_diagnostics();
    return *status;
}

}  // namespace vantoro
