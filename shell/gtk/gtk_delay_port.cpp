/*
 * Each task sits in a heap record that its one-shot GLib timeout frees, while a set of ids tells
 * cancel and the destructor which timeouts are still pending.
 */
#include "shell/gtk/gtk_delay_port.h"

#include <utility>

namespace vantoro::gtk {
namespace {

struct Posted {
    std::set<guint>* live;
    guint id = 0;
    std::function<void()> task;
};

}  // namespace

GlibDelayPort::~GlibDelayPort() {
    for (guint id : std::set<guint>(live_)) g_source_remove(id);
}

DelayPort::TaskId GlibDelayPort::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
    auto* posted = new Posted{&live_, 0, std::move(task)};
    const guint id = g_timeout_add_full(
        G_PRIORITY_DEFAULT, guint(delay.count()),
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Posted*>(data);
            // Forgotten first: the task may post again, or free the port.
            p->live->erase(p->id);
            p->task();
            return G_SOURCE_REMOVE;
        },
        posted, [](gpointer data) { delete static_cast<Posted*>(data); });
    // Known only once the timeout is added; the callback erases itself from the set by this id.
    posted->id = id;
    live_.insert(id);
    return id;
}

void GlibDelayPort::cancel(TaskId id) {
    auto it = live_.find(guint(id));
    // A task that has run or been cancelled has left the set, so its stale id never reaches
    // g_source_remove.
    if (it == live_.end()) return;
    live_.erase(it);
    g_source_remove(guint(id));
}

}  // namespace vantoro::gtk
