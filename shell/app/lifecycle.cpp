/*
 * Drives the shell from launch to exit and reports each stage to the observers. ready() creates
 * the windows and records them in store_, and destroyed() removes them. Losing the last one asks
 * loop_ to exit, and events_cleared() then tells the platform to stop. terminate() reaches the
 * same end directly; the flags exited_ and stop_sent_ keep either path from repeating the other's
 * work.
 */
#include "shell/app/lifecycle.h"

#include <csignal>

#include "shell/scheme/live_requests.h"
#include "support/task_pool.h"

namespace vantoro {

std::span<const int> termination_signals() {
    // Static, so the returned span stays valid after the call.
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    return kSignals;
}

Lifecycle::Lifecycle(std::vector<WindowDefinition> windows, Platform& platform, std::string app_scheme_root)
    : definitions_(std::move(windows)), platform_(platform), app_scheme_root_(std::move(app_scheme_root)) {}

void Lifecycle::emit(const LifecycleEvent& event) {
    if (observer_) observer_(event);
    for (const Observer& extra : extra_observers_) extra(event);
}

Result<void> Lifecycle::ready() {
    if (launched_) return {};
    // Set before the event goes out, so an observer that calls ready() again returns at once
    // instead of creating the windows twice.
    launched_ = true;
    emit({LifecycleEventKind::Ready, {}, {}, {}, false, {}});
    for (const WindowDefinition& def : definitions_) {
        if (!def.create) continue;
        const WindowPlan plan = plan_window(def, platform_.primary_monitor(), app_scheme_root_);
        Result<WindowId> id = platform_.create_window(plan);
        if (!id) return id.error();
        store_[*id] = WindowRecord{def.label, {def.label}};
    }
    return {};
}

std::optional<WindowId> Lifecycle::find(const std::string& label) const {
    for (const auto& [id, record] : store_)
        if (record.label == label) return id;
    return std::nullopt;
}

void Lifecycle::close_requested(WindowId id) {
    auto it = store_.find(id);
    if (it == store_.end()) return;
    // A copy, because the label is still needed after the observers run, and the record it came
    // from may be gone by then.
    const std::string label = it->second.label;
    LifecycleEvent event{LifecycleEventKind::WindowEvent, label, WindowEventKind::CloseRequested, {}, false, {}};
    emit(event);
    const bool prevented = close_preventer_ && close_preventer_(label);
    if (prevented) return;
    // Before the web view goes: afterwards nothing can reach its process.
    platform_.end_page_processes(id);
    // The record stays in store_ here; only destroyed() erases it.
    platform_.destroy_window(id);
}

void Lifecycle::destroyed(WindowId id) {
    auto it = store_.find(id);
    if (it == store_.end()) return;
    const std::string label = it->second.label;
    // Erased before the event, so observers that call find() no longer see this window, and the
    // emptiness test below counts only the others.
    store_.erase(it);
    emit({LifecycleEventKind::WindowEvent, label, WindowEventKind::Destroyed, {}, false, {}});
    if (!store_.empty()) return;
    // No handler can answer "prevent" in this shell, so the reply is always to go on.
    emit({LifecycleEventKind::ExitRequested, {}, {}, std::nullopt, false, {}});
    // This only requests the exit. The platform is told to stop in events_cleared(), once the
    // current batch of events has been reported.
    loop_.exit(0);
}

bool Lifecycle::reopen(bool has_visible_windows) {
    emit({LifecycleEventKind::Reopen, {}, {}, {}, has_visible_windows, {}});
    return has_visible_windows;
}

// Reports the relaunch as a reopen, then hands back every window still recorded, for the caller to
// act on.
std::vector<WindowId> Lifecycle::launched_again(bool has_visible_windows) {
    reopen(has_visible_windows);
    std::vector<WindowId> present;
    for (const auto& [id, record] : store_) present.push_back(id);
    return present;
}

void Lifecycle::opened_urls(std::vector<std::string> urls) {
    emit({LifecycleEventKind::OpenedUrls, {}, {}, {}, false, std::move(urls)});
}

void Lifecycle::events_cleared() {
    emit({LifecycleEventKind::EventsCleared, {}, {}, {}, false, {}});
    // The exit stays pending over later rounds, so stop_sent_ limits the stop to one call.
    if (loop_.exit_pending() && !stop_sent_) {
        stop_sent_ = true;
        platform_.stop_loop();
    }
}

void Lifecycle::exit() {
    if (exited_) return;
    exited_ = true;
    emit({LifecycleEventKind::Exit, {}, {}, {}, false, {}});
    // Covers windows that never went through close_requested(), such as those still open when
    // terminate() is called.
    for (const auto& [id, record] : store_) platform_.end_page_processes(id);
}

// Does nothing once exit() has run; otherwise it runs exit() first, so page processes are ended
// before the loop is told to stop.
void Lifecycle::terminate() {
    if (exited_) return;
    exit();
    if (!stop_sent_) {
        stop_sent_ = true;
        platform_.stop_loop();
    }
}

void end_process_work(TaskPool* pool, std::chrono::milliseconds bound) {
    LiveRequests::every_view_gone();
    // Without a pool from the caller, the shared one is used, but only if it already exists:
    // shutting down should not create a pool just to stop it.
    if (!pool) pool = async_task_pool_if_created();
    if (pool) pool->stop_within(bound);
}

}  // namespace vantoro
