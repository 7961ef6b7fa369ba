#include "support/diagnostics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace vantoro {
namespace {

using namespace std::chrono_literals;
const DiagnosticsClock::time_point t0{};

TEST(ReportThrottle, first_line_at_once_then_one_summary_a_second) {
    ReportThrottle t;
    EXPECT_EQ(t.report("key", "a", t0), std::vector<std::string>{"a"});
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(t.report("key", "b" + std::to_string(i), t0 + 1ms * i).empty());
    EXPECT_TRUE(t.tick(t0 + 999ms).empty());
    ASSERT_EQ(t.next_due(), t0 + 1s);
    const auto summary = t.tick(t0 + 1s);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0], "b999 (1000 lines like this in the last second)");
    // Still busy: the next line waits for the next summary.
    EXPECT_TRUE(t.report("key", "c", t0 + 1500ms).empty());
    EXPECT_EQ(t.tick(t0 + 2s).size(), 1u);
    // A quiet second later, a line is written at once again.
    EXPECT_TRUE(t.tick(t0 + 3s).empty());
    EXPECT_FALSE(t.next_due());
    EXPECT_EQ(t.report("key", "d", t0 + 3s), std::vector<std::string>{"d"});
}

TEST(ReportThrottle, kinds_are_throttled_apart) {
    ReportThrottle t;
    EXPECT_EQ(t.report("key", "a", t0).size(), 1u);
    EXPECT_EQ(t.report("crash", "b", t0).size(), 1u);
    EXPECT_TRUE(t.report("key", "c", t0 + 1ms).empty());
}

TEST(DiagnosticsWriter, a_sink_that_never_returns_does_not_block_reports) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> written{0};
    {
        DiagnosticsWriter w(
            [&](const std::string&) {
                released.wait();  // a pipe nobody reads
                ++written;
            },
            1ms);
        // Far more than the queue holds, and each of its own kind so none is throttled.
        for (int i = 0; i < 10000; ++i) w.report("kind" + std::to_string(i), "line");
        EXPECT_FALSE(w.flush(10ms));
        release.set_value();
        EXPECT_TRUE(w.flush(5s));
    }
    // The queue limit, one line being written when it filled, and the dropped count.
    EXPECT_LE(written.load(), static_cast<int>(DiagnosticsWriter::kQueueLimit) + 2);
    EXPECT_GT(written.load(), 1);
}

// A sink that keeps what it is given, for the writer's thread to fill and the test to read.
struct KeptLines {
    std::mutex m;
    std::vector<std::string> lines;
    DiagnosticsWriter::Sink sink() {
        return [this](const std::string& line) {
            std::lock_guard lock(m);
            lines.push_back(line);
        };
    }
    std::vector<std::string> now() {
        std::lock_guard lock(m);
        return lines;
    }
};

TEST(DiagnosticsWriter, writes_the_summary_without_a_further_report) {
    KeptLines kept;
    DiagnosticsWriter w(kept.sink(), 20ms);
    w.report("key", "first");
    w.report("key", "second");
    for (int i = 0; i < 200 && kept.now().size() < 2; ++i) std::this_thread::sleep_for(5ms);
    const std::vector<std::string> lines = kept.now();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], "second (1 line like this in the last second)");
}

// A line held for its kind's summary when the process ends (a second download failing
// just before Quit) is still written.
TEST(DiagnosticsWriter, flush_writes_what_the_throttle_holds) {
    KeptLines kept;
    DiagnosticsWriter w(kept.sink(), 1h);
    w.report("download", "first");
    w.report("download", "second");
    w.report("download", "third");
    w.report("crash", "alone");
    EXPECT_TRUE(w.flush(5s));
    EXPECT_EQ(kept.now(), (std::vector<std::string>{"first", "alone", "third (2 lines like this in the last second)"}));
}

}  // namespace
}  // namespace vantoro
