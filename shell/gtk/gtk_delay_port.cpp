// Translates the core's delayed work into GLib timeouts.
#include "shell/gtk/gtk_delay_port.h"

#include <memory>
#include <utility>

#include "shell/gtk/gtk_main_loop.h"

namespace vantoro::gtk {

GlibDelayPort::~GlibDelayPort() {
    for (guint id : std::set<guint>(live_)) g_source_remove(id);
}

DelayPort::TaskId GlibDelayPort::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
    auto id = std::make_shared<guint>(0);
    *id = run_after(delay, [this, id, task = std::move(task)] {
        // Forgotten first: the task may post again, or free the port.
        live_.erase(*id);
        task();
    });
    live_.insert(*id);
    return *id;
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
