#pragma once
// The GLib main loop as the back end uses it, in one place: a job from any thread onto the
// main context, a job on a later turn, a job after a delay, and the batch of native events
// reported to the core.
#include <glib.h>

#include <chrono>
#include <functional>

#include "shell/app/lifecycle.h"

namespace vantoro::gtk {

// Runs fn on the main context: now when already there, else on its next turn.
template <class Fn>
void on_main(Fn fn) {
    auto* heap = new Fn(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            (*static_cast<Fn*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, +[](gpointer data) { delete static_cast<Fn*>(data); });
}

// Runs job once on a later turn, after the events the loop has already queued; the source.
guint run_later(std::function<void()> job, int priority = G_PRIORITY_DEFAULT);

// Runs job once after delay; the source.
guint run_after(std::chrono::milliseconds delay, std::function<void()> job);

// Every native event goes through here: the loop control's reset before its report, and
// the end of the batch (events cleared) once the pending events are handled.
class NativeEvents {
public:
    explicit NativeEvents(Lifecycle& lifecycle) : lifecycle_(lifecycle) {}
    ~NativeEvents();
    NativeEvents(const NativeEvents&) = delete;
    NativeEvents& operator=(const NativeEvents&) = delete;

    template <class Report>
    void operator()(Report&& report) {
        lifecycle_.begin_event();
        report(lifecycle_);
        end_batch();
    }

private:
    void end_batch();

    Lifecycle& lifecycle_;
    guint batch_end_ = 0;
};

}  // namespace vantoro::gtk
