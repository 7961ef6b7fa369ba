#include "shell/webview/crash_reload.h"

#include <algorithm>
#include <utility>

#include "support/diagnostics.h"

namespace vantoro {

CrashReloadSchedule::Reload CrashReloadSchedule::crashed(CrashClock::time_point now) {
    const bool calm = !last_reload_ || now - *last_reload_ >= kCalm;
    crashes_ = calm ? 1 : crashes_ + 1;
    if (crashes_ == 1) return {std::chrono::milliseconds(0), crashes_};
    // 1 s after the second crash in a row, doubling; the shift is bounded before it can overflow.
    const std::size_t doublings = std::min<std::size_t>(crashes_ - 2, 16);
    const auto wait = std::min<std::chrono::milliseconds>(std::chrono::seconds(1) * (1 << doublings), kLongestWait);
    return {wait, crashes_};
}

void CrashReloadSchedule::reloaded(CrashClock::time_point now) { last_reload_ = now; }

CrashReloader::CrashReloader(DelayPort& port, std::function<void()> reload, Now now, Report report)
    : port_(port), reload_(std::move(reload)), now_(std::move(now)), report_(std::move(report)) {
    // A page can crash its process at will: the line is throttled and never blocks.
    if (!report_) report_ = [](std::string_view kind, std::string line) { report_diagnostic(kind, std::move(line)); };
}

CrashReloader::~CrashReloader() {
    if (pending_) port_.cancel(pending_);
}

void CrashReloader::content_process_ended() {
    if (pending_) {
        // Already waiting to reload: the wait stands.
        report_(kReportKind, "vantoro: the web content process ended again before the page was reloaded");
        return;
    }
    const CrashReloadSchedule::Reload next = schedule_.crashed(now_());
    std::string line = "vantoro: the web content process ended (" + std::to_string(next.crashes) +
                       (next.crashes == 1 ? " crash" : " crashes") + " in a row); ";
    if (next.wait.count() == 0) {
        report_(kReportKind, line + "reloading the page");
        reload_now();
        return;
    }
    report_(kReportKind, line + "reloading the page in " + std::to_string(next.wait.count() / 1000) + " s");
    pending_ = port_.post_after(next.wait, [this] {
        pending_ = 0;
        reload_now();
    });
}

void CrashReloader::reload_now() {
    schedule_.reloaded(now_());
    reload_();
}

}  // namespace vantoro
