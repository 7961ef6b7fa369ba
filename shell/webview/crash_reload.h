#pragma once
// Reloading a page after its content process ended. A page that crashes its process on
// every load would otherwise reload as fast as the engine can start processes, so
// repeated crashes back off.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/webview/delay_port.h"

namespace vantoro {

using CrashClock = std::chrono::steady_clock;

// When to reload after each crash. The first crash reloads at once; a crash within
// kCalm of the last reload doubles the wait, from 1 s up to kLongestWait; a crash after
// kCalm without one starts again at once.
class CrashReloadSchedule {
public:
    static constexpr std::chrono::seconds kCalm{60};
    static constexpr std::chrono::seconds kLongestWait{60};

    struct Reload {
        std::chrono::milliseconds wait;
        std::size_t crashes;  // in a row, this one included
    };

    Reload crashed(CrashClock::time_point now);
    void reloaded(CrashClock::time_point now);

private:
    std::size_t crashes_ = 0;
    std::optional<CrashClock::time_point> last_reload_;
};

// One web view's crash handling: report, wait as the schedule says, reload. A pending
// reload is cancelled when the reloader goes with its web view.
class CrashReloader {
public:
    using Now = std::function<CrashClock::time_point()>;
    using Report = std::function<void(std::string_view kind, std::string line)>;
    static constexpr std::string_view kReportKind = "content-process-ended";

    CrashReloader(DelayPort& port, std::function<void()> reload, Now now = CrashClock::now, Report report = {});
    ~CrashReloader();
    CrashReloader(const CrashReloader&) = delete;
    CrashReloader& operator=(const CrashReloader&) = delete;

    void content_process_ended();
    bool reload_pending() const { return pending_ != 0; }

private:
    void reload_now();

    DelayPort& port_;
    std::function<void()> reload_;
    Now now_;
    Report report_;
    CrashReloadSchedule schedule_;
    DelayPort::TaskId pending_ = 0;
};

}  // namespace vantoro
