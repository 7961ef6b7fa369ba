// Translates the back end's posts and batches of native events into GLib main-loop sources.
#include "shell/gtk/gtk_main_loop.h"

#include <utility>

namespace vantoro::gtk {
namespace {

gboolean run_once(gpointer job) {
    (*static_cast<std::function<void()>*>(job))();
    return G_SOURCE_REMOVE;
}

void free_job(gpointer job) { delete static_cast<std::function<void()>*>(job); }

}  // namespace

guint run_later(std::function<void()> job, int priority) {
    return g_idle_add_full(priority, run_once, new std::function<void()>(std::move(job)), free_job);
}

guint run_after(std::chrono::milliseconds delay, std::function<void()> job) {
    return g_timeout_add_full(G_PRIORITY_DEFAULT, guint(delay.count()), run_once,
                              new std::function<void()>(std::move(job)), free_job);
}

NativeEvents::~NativeEvents() {
    if (batch_end_) g_source_remove(batch_end_);
}

// An idle of low priority runs once the events already pending are handled.
void NativeEvents::end_batch() {
    if (batch_end_) return;
    batch_end_ = run_later(
        [this] {
            batch_end_ = 0;
            lifecycle_.events_cleared();
        },
        G_PRIORITY_LOW);
}

}  // namespace vantoro::gtk
