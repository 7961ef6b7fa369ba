/*
 * Reports pass through a per-kind throttle into a bounded queue, and the writer's own thread takes
 * them out and hands them to the sink. One mutex guards the throttle, the queue and the flags; it
 * is released around the sink call, so a slow sink does not hold up reporters. The thread sleeps
 * until the throttle's next deadline, so a summary comes out even when no new report arrives. The
 * process-wide writer is started by the first report, not by a flush.
 */
#include "support/diagnostics.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vantoro {

std::vector<std::string> ReportThrottle::report(std::string_view kind, std::string line,
                                                DiagnosticsClock::time_point now) {
    // Ticking first settles each kind whose interval is over. With a one-second interval, a line
    // at 0 s is written, those at 0.3 s and 0.6 s are held, and one at 1.1 s brings out a summary
    // of two and is itself held.
    std::vector<std::string> out = tick(now);
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) it = kinds_.emplace(std::string(kind), Kind{}).first;
    else if (now - it->second.last_written < interval_) {
        ++it->second.held;
        it->second.last_held = std::move(line);
        return out;
    }
    it->second.last_written = now;
    out.push_back(std::move(line));
    return out;
}

std::vector<std::string> ReportThrottle::tick(DiagnosticsClock::time_point now) {
    std::vector<std::string> out;
    for (auto it = kinds_.begin(); it != kinds_.end();) {
        Kind& k = it->second;
        if (now - k.last_written < interval_) {
            ++it;
            continue;
        }
        if (k.held == 0) {
            // Quiet for a whole interval: the next line is written at once.
            it = kinds_.erase(it);
            continue;
        }
        out.push_back(summary(k));
        // The summary counts as a written line, so the interval starts again from here.
        k.last_written = now;
        ++it;
    }
    return out;
}

std::vector<std::string> ReportThrottle::release_held() {
    std::vector<std::string> out;
    for (auto& [name, k] : kinds_)
        if (k.held > 0) out.push_back(summary(k));
    return out;
}

std::string ReportThrottle::summary(Kind& k) {
    std::string line =
        k.last_held + " (" + std::to_string(k.held) + (k.held == 1 ? " line" : " lines") + " like this in the last second)";
    k.held = 0;
    k.last_held.clear();
    return line;
}

std::optional<DiagnosticsClock::time_point> ReportThrottle::next_due() const {
    std::optional<DiagnosticsClock::time_point> due;
    for (const auto& [name, k] : kinds_) {
        // A kind with nothing held still needs a tick to be forgotten.
        const auto at = k.last_written + interval_;
        if (!due || at < *due) due = at;
    }
    return due;
}

// thread_ is the last member declared, so everything run() touches is built before the thread
// starts.
DiagnosticsWriter::DiagnosticsWriter(Sink sink, std::chrono::milliseconds interval)
    : sink_(std::move(sink)), throttle_(interval), thread_([this] { run(); }) {}

DiagnosticsWriter::~DiagnosticsWriter() {
    {
        // Under the lock the flag cannot change between the thread's look at it and its wait,
        // which would lose the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// Callers hold mutex_. A full queue keeps its older lines and refuses the new ones.
void DiagnosticsWriter::enqueue(std::vector<std::string> lines) {
    for (auto& line : lines) {
        if (queue_.size() >= kQueueLimit) {
            ++dropped_;
            continue;
        }
        queue_.push_back(std::move(line));
    }
}

void DiagnosticsWriter::report(std::string_view kind, std::string line) {
    {
        std::lock_guard lock(mutex_);
        enqueue(throttle_.report(kind, std::move(line), DiagnosticsClock::now()));
    }
    wake_.notify_one();
}

bool DiagnosticsWriter::flush(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    enqueue(throttle_.release_held());
    wake_.notify_one();
    // The wait gives up the mutex, which the writer thread needs to go on. writing_ covers a line
    // already popped but still in the sink.
    return drained_.wait_for(lock, limit, [this] { return queue_.empty() && !writing_; });
}

void DiagnosticsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            // Looked at only when the queue is empty, so a stop still writes the queued lines.
            if (stopping_) return;
            drained_.notify_all();
            if (auto due = throttle_.next_due()) {
                wake_.wait_until(lock, *due);
            } else {
                wake_.wait(lock);
            }
            enqueue(throttle_.tick(DiagnosticsClock::now()));
            continue;
        }
        std::string line = std::move(queue_.front());
        queue_.pop_front();
        // With 256 lines queued and 3 refused, the pop leaves 255 and the notice goes in behind
        // them as the 256th.
        if (dropped_ > 0 && queue_.size() < kQueueLimit) {
            queue_.push_back("vantoro: " + std::to_string(dropped_) + " diagnostic lines were left out");
            dropped_ = 0;
        }
        writing_ = true;
        lock.unlock();
        sink_(line);
        lock.lock();
        writing_ = false;
    }
}

namespace {

void write_to_stderr(const std::string& line) {
    std::string out = line + '\n';
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        // A pipe may take only part of the line, and the loop goes on from there; an error other
        // than an interrupt drops the rest.
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::atomic<DiagnosticsWriter*> started_writer{nullptr};

DiagnosticsWriter& process_writer() {
    // Never destroyed: its thread may be blocked on a pipe when the process exits.
    static DiagnosticsWriter* writer = [] {
        auto* w = new DiagnosticsWriter(write_to_stderr);
        started_writer.store(w);
        return w;
    }();
    return *writer;
}

}  // namespace

void report_diagnostic(std::string_view kind, std::string line) { process_writer().report(kind, std::move(line)); }

void flush_diagnostics(std::chrono::milliseconds limit) {
    if (DiagnosticsWriter* w = started_writer.load()) w->flush(limit);
}

}  // namespace vantoro
