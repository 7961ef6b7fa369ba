#pragma once
// Lines that a page can cause the shell to write on standard error. A page can cause
// them at any rate, so each kind is throttled, and the write happens on a thread of its
// own: a full pipe nobody reads must never stall the main loop.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantoro {

using DiagnosticsClock = std::chrono::steady_clock;

// Per kind: the first line is written at once; lines arriving within `interval` of the
// last written one are counted, and one summary per interval says how many there were.
class ReportThrottle {
public:
    explicit ReportThrottle(std::chrono::milliseconds interval = std::chrono::seconds(1)) : interval_(interval) {}

    // The lines to write now for a new report (none while the kind is being throttled).
    std::vector<std::string> report(std::string_view kind, std::string line, DiagnosticsClock::time_point now);
    // Summaries that are due.
    std::vector<std::string> tick(DiagnosticsClock::time_point now);
    // When the next summary is due, if one is pending.
    std::optional<DiagnosticsClock::time_point> next_due() const;
    // Every held summary at once, due or not: the process is ending.
    std::vector<std::string> release_held();

private:
    struct Kind {
        DiagnosticsClock::time_point last_written;
        std::size_t held = 0;
        std::string last_held;
    };
    static std::string summary(Kind& k);  // and clears what it held

    std::chrono::milliseconds interval_;
    std::map<std::string, Kind, std::less<>> kinds_;
};

// Throttles reports and writes them on its own thread, through a bounded queue; lines
// that do not fit are counted and the count is written once there is room.
class DiagnosticsWriter {
public:
    using Sink = std::function<void(const std::string& line)>;  // may block
    static constexpr std::size_t kQueueLimit = 256;

    explicit DiagnosticsWriter(Sink sink, std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~DiagnosticsWriter();
    DiagnosticsWriter(const DiagnosticsWriter&) = delete;
    DiagnosticsWriter& operator=(const DiagnosticsWriter&) = delete;

    // Never blocks on the sink.
    void report(std::string_view kind, std::string line);
    // Queues every held summary and waits at most `limit` for the queued lines to be
    // written; true when they were.
    bool flush(std::chrono::milliseconds limit);

private:
    void run();
    void enqueue(std::vector<std::string> lines);

    Sink sink_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    ReportThrottle throttle_;
    std::deque<std::string> queue_;
    std::size_t dropped_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The process's writer to standard error; started on first use and never torn down, so
// a write blocked at exit cannot hold the process.
void report_diagnostic(std::string_view kind, std::string line);
// Gives queued and held lines a moment to reach standard error before the process ends.
void flush_diagnostics(std::chrono::milliseconds limit = std::chrono::milliseconds(200));

}  // namespace vantoro
