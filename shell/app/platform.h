#pragma once
// The boundary between the portable core and a native back end. The core decides; a
// back end implements these operations and reports native events to the Lifecycle.
#include <cstdint>
#include <optional>
#include <string>

#include "shell/window/window_geometry.h"
#include "support/result.h"

namespace vantoro {

using WindowId = std::uint64_t;

class Platform {
public:
    virtual ~Platform() = default;

    // The display that holds the menu bar (X11: the primary monitor); none when the
    // platform does not let applications place windows.
    virtual std::optional<MonitorInfo> primary_monitor() = 0;

    // Creates the native window and its web view from final numbers and requests the URL.
    virtual Result<WindowId> create_window(const WindowPlan& plan) = 0;

    // Destroys a window and its web view; the back end reports the destroyed event.
    virtual void destroy_window(WindowId id) = 0;

    // Ends the content processes of a window's web views now, whatever their pages are
    // doing: a stuck page's process would otherwise outlive the shell.
    virtual void end_page_processes(WindowId id) = 0;

    // Ends the native event loop as soon as the current batch is done.
    virtual void stop_loop() = 0;
};

}  // namespace vantoro
