#pragma once
// Delayed work on the GLib main loop, for the core's DelayPort.
#include <glib.h>

#include <set>

#include "shell/webview/delay_port.h"

namespace vantoro::gtk {

class GlibDelayPort final : public DelayPort {
public:
    GlibDelayPort() = default;
    ~GlibDelayPort() override;  // cancels what has not run
    GlibDelayPort(const GlibDelayPort&) = delete;
    GlibDelayPort& operator=(const GlibDelayPort&) = delete;

    TaskId post_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    std::set<guint> live_;  // sources not yet run
};

}  // namespace vantoro::gtk
