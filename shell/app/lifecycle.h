#pragma once
// The shell's lifetime: lifecycle events, loop control, the window store and the exit rule.
// Back ends report native events here; this class alone decides when the process ends.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/app/platform.h"
#include "shell/window/window_definition.h"
#include "support/result.h"

namespace vantoro {

class TaskPool;

enum class LifecycleEventKind { Ready, WindowEvent, ExitRequested, Exit, Reopen, OpenedUrls, EventsCleared };
enum class WindowEventKind { CloseRequested, Destroyed };

struct LifecycleEvent {
    LifecycleEventKind kind;
    std::string window_label;               // window events
    WindowEventKind window_event{};         // window events
    std::optional<int> exit_code;           // exit requested
    bool has_visible_windows = false;       // reopen
    std::vector<std::string> urls;          // opened URLs
};

// Either wait for the next native event or exit with a code; an exit once set stays set.
class LoopControl {
public:
    // Does nothing in this shell: waiting is the only state an exit does not override.
    void reset() {}  // back to wait, unless an exit is pending (then nothing changes)
    void exit(int code) {
        if (!code_) code_ = code;
    }
    bool exit_pending() const { return code_.has_value(); }
    std::optional<int> code() const { return code_; }

private:
    std::optional<int> code_;
};

struct WindowRecord {
    std::string label;
    std::vector<std::string> webviews;
};

// The system's requests to end the program (kill, the session ending, Ctrl+C in a
// terminal). Each is a terminate request, as Quit is: exit event and status 0.
std::span<const int> termination_signals();

// Whether a window counts as visible when the program is reactivated: a minimised window
// does not, as on macOS.
constexpr bool window_is_visible(bool shown, bool minimised) { return shown && !minimised; }

class Lifecycle {
public:
    // Observes every lifecycle event in order (tests, and the bridge's page-held objects).
    using Observer = std::function<void(const LifecycleEvent&)>;
    // Asked whether a close request for a window is prevented (a page listener could).
    using ClosePreventer = std::function<bool(const std::string& label)>;

    Lifecycle(std::vector<WindowDefinition> windows, Platform& platform, std::string app_scheme_root);

    void set_observer(Observer observer) { observer_ = std::move(observer); }
    // Observers that stay for the shell's life (the bridge's page-held objects).
    void add_observer(Observer observer) { extra_observers_.push_back(std::move(observer)); }
    void set_close_preventer(ClosePreventer p) { close_preventer_ = std::move(p); }

    // Before each batch of native events: the loop control goes back to waiting.
    void begin_event() { loop_.reset(); }

    // Launching finished: creates every window whose create flag is set. An error here is
    // the fatal "Failed to setup app" path.
    Result<void> ready();
    // Unless prevented, the window's page processes end and the window is destroyed.
    void close_requested(WindowId id);
    void destroyed(WindowId id);
    // Returns the answer for the platform: the flag it was given.
    bool reopen(bool has_visible_windows);
    // The program was launched again while it runs: the reopen event, then every window
    // is brought forward (shown, unminimised, raised and focused), as the system does for
    // a running application that is activated. Returns the windows to present.
    std::vector<WindowId> launched_again(bool has_visible_windows);
    void opened_urls(std::vector<std::string> urls);
    // End of a batch: ends the native loop when an exit is pending.
    void events_cleared();
    // The loop ended (after a loop exit) or the application is terminating. Raised once;
    // then the pages of the windows still open lose their processes.
    void exit();
    // A terminate request (Quit, or the system asking the program to end): the exit event,
    // then the native loop stops. No close request, no exit requested, no destruction.
    void terminate();

    bool launched() const { return launched_; }
    bool exited() const { return exited_; }
    std::optional<int> exit_code() const { return loop_.code(); }
    const std::map<WindowId, WindowRecord>& windows() const { return store_; }
    std::optional<WindowId> find(const std::string& label) const;

private:
    void emit(const LifecycleEvent& event);

    std::vector<WindowDefinition> definitions_;
    Platform& platform_;
    std::string app_scheme_root_;
    Observer observer_;
    std::vector<Observer> extra_observers_;
    ClosePreventer close_preventer_;
    LoopControl loop_;
    std::map<WindowId, WindowRecord> store_;
    bool launched_ = false;
    bool exited_ = false;
    bool stop_sent_ = false;
};

// How long the end of the process waits for workers still inside a job.
inline constexpr std::chrono::milliseconds kWorkerStopBound{250};

// The end of the process, on each back end's terminate path after the exit event: every
// web view is marked gone, so no worker calls into the platform again, then the task pool
// stops within `bound`. A worker caught in a delivery that waits for the main loop (which
// no longer runs) is left behind instead of joined, which would hang the quit.
// `pool` null means the process-wide pool, if anything created it.
void end_process_work(TaskPool* pool = nullptr, std::chrono::milliseconds bound = kWorkerStopBound);

}  // namespace vantoro
