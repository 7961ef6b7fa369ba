#pragma once
// The macOS back end: NSApplication, the main window and its WKWebView. Plain C++ so
// that the entry point can construct it; everything AppKit stays behind the Impl.
#include <memory>

#include "shell/backend/backend_contract.h"

namespace vantoro::cocoa {

class CocoaBackend final : public Backend, public Platform {
public:
    CocoaBackend();
    ~CocoaBackend() override;

    Platform& platform() override { return *this; }
    Result<void> construct(Shell& shell) override;
    Result<int> run(Shell& shell) override;
    void remove_left_downloads(const std::atomic<bool>& stop) override;

    std::optional<MonitorInfo> primary_monitor() override;
    Result<WindowId> create_window(const WindowPlan& plan) override;
    void destroy_window(WindowId id) override;
    void end_page_processes(WindowId id) override;
    void stop_loop() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantoro::cocoa
