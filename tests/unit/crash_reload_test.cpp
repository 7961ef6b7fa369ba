/*
 * Checks how a page is reloaded after its web content process dies, with growing waits when
 * crashes keep coming. The schedule is tested alone with made-up times: a crash returns a wait,
 * and the reload must be reported back because the next gap is measured from it. The reloader
 * tests add a fake task port, a settable clock and a log, so nothing sleeps and delayed work runs
 * only on request.
 */
#include "shell/webview/crash_reload.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantoro {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Times count from the clock's epoch, so the tests never read the real clock.
CrashClock::time_point at(milliseconds t) { return CrashClock::time_point{} + t; }

TEST(CrashReloadSchedule, backs_off_while_crashes_follow_reloads_within_a_minute_and_resets_after_calm) {
    // Each crash is followed by its reload once the wait is over.
    struct Step {
        milliseconds crash_at;
        milliseconds wait;
        std::size_t crashes;
    };
    // From the second crash in a row the wait is 1 s and doubles up to 60 s: crash n waits 2^(n-2)
    // s, so the sixth waits 16 s. The gap runs from the last reload, not from the last crash. At
    // 188 s the previous crash is 119 s old but its reload only 59 s, so the run goes on.
    const Step steps[] = {
        {0ms, 0ms, 1},            // the first crash: at once
        {500ms, 1s, 2},           // half a second after that reload
        {2s, 2s, 3},              // reloaded at 1.5 s
        {5s, 4s, 4},              // reloaded at 4 s
        {10s, 8s, 5},             // reloaded at 9 s
        {19s, 16s, 6},            // reloaded at 18 s
        {36s, 32s, 7},            // reloaded at 35 s
        {69s, 60s, 8},            // reloaded at 68 s; 64 s is capped
        {188s, 60s, 9},           // 59 s after the reload at 129 s
        {308s, 0ms, 1},           // a whole minute after the reload at 248 s: calm
        {308s + 59999ms, 1s, 2},  // just under a minute after that reload
    };
    CrashReloadSchedule schedule;
    for (const Step& s : steps) {
        const auto next = schedule.crashed(at(s.crash_at));
        EXPECT_EQ(next.wait, s.wait) << "crash at " << s.crash_at.count() << " ms";
        EXPECT_EQ(next.crashes, s.crashes) << "crash at " << s.crash_at.count() << " ms";
        // The reload is reported before the next crash is fed in; without it the schedule would
        // have no new starting point for the gap.
        schedule.reloaded(at(s.crash_at + next.wait));
    }
}

TEST(CrashReloadSchedule, a_long_run_of_crashes_stays_at_the_longest_wait) {
    CrashReloadSchedule schedule;
    milliseconds t = 0ms;
    CrashReloadSchedule::Reload next{};
    // Each crash comes 10 ms after its reload, so the run never breaks. Doubling 200 times without
    // a limit would overflow the wait, while the crash count has to keep growing.
    for (int i = 0; i < 200; ++i) {
        next = schedule.crashed(at(t));
        t += next.wait + 10ms;
        schedule.reloaded(at(t - 10ms));
    }
    EXPECT_EQ(next.wait, 60s);
    EXPECT_EQ(next.crashes, 200u);
}

// Runs posted tasks only when the test says so; records what was posted and cancelled.
class FakeDelayPort final : public DelayPort {
public:
    TaskId post_after(milliseconds delay, std::function<void()> task) override {
        const TaskId id = ++last_;
        // Ids rise from 1 and the map is ordered by id, so "next" below means the task posted
        // first, not the one with the shortest delay.
        tasks_[id] = {delay, std::move(task)};
        return id;
    }
    void cancel(TaskId id) override {
        cancelled.push_back(id);
        tasks_.erase(id);
    }
    std::size_t pending() const { return tasks_.size(); }
    std::optional<milliseconds> next_delay() const {
        if (tasks_.empty()) return std::nullopt;
        return tasks_.begin()->second.first;
    }
    void run_next() {
        // The task leaves the map before it runs, so it is no longer pending while it runs and may
        // post another one. At least one task must be waiting.
        auto node = tasks_.extract(tasks_.begin());
        node.mapped().second();
    }
    std::vector<TaskId> cancelled;

private:
    TaskId last_ = 0;
    std::map<TaskId, std::pair<milliseconds, std::function<void()>>> tasks_;
};

struct ReloaderFixture {
    FakeDelayPort port;
    milliseconds now = 0ms;
    int reloads = 0;
    std::vector<std::pair<std::string, std::string>> lines;
    // Declared last, so it is destroyed first, while the port it may cancel on and the members its
    // callbacks use still exist. The callbacks hold this, so the fixture has to stay where it was
    // created.
    std::unique_ptr<CrashReloader> reloader = std::make_unique<CrashReloader>(
        port, [this] { ++reloads; }, [this] { return at(now); },
        [this](std::string_view kind, std::string line) { lines.emplace_back(kind, std::move(line)); });
};

TEST(CrashReloader, first_crash_reloads_at_once_and_repeats_wait_on_the_main_loop) {
    ReloaderFixture f;
    f.reloader->content_process_ended();
    EXPECT_EQ(f.reloads, 1);
    EXPECT_EQ(f.port.pending(), 0u);

    f.now = 300ms;
    f.reloader->content_process_ended();
    EXPECT_EQ(f.reloads, 1);
    EXPECT_TRUE(f.reloader->reload_pending());
    EXPECT_EQ(f.port.next_delay(), milliseconds(1s));
    // Moving the clock doesn't fire anything. The time is set first so that the reload run by the
    // next line is recorded at 1300 ms, which makes the crash at 1500 ms a repeat after 200 ms.
    f.now = 1300ms;
    f.port.run_next();
    EXPECT_EQ(f.reloads, 2);
    EXPECT_FALSE(f.reloader->reload_pending());

    f.now = 1500ms;
    f.reloader->content_process_ended();
    EXPECT_EQ(f.port.next_delay(), milliseconds(2s));

    ASSERT_EQ(f.lines.size(), 3u);
    for (const auto& [kind, line] : f.lines) EXPECT_EQ(kind, CrashReloader::kReportKind);
    EXPECT_EQ(f.lines[0].second, "vantoro: the web content process ended (1 crash in a row); reloading the page");
    EXPECT_EQ(f.lines[1].second,
              "vantoro: the web content process ended (2 crashes in a row); reloading the page in 1 s");
    EXPECT_EQ(f.lines[2].second,
              "vantoro: the web content process ended (3 crashes in a row); reloading the page in 2 s");
}

TEST(CrashReloader, a_crash_while_a_reload_waits_keeps_that_one_wait) {
    ReloaderFixture f;
    f.reloader->content_process_ended();
    f.now = 100ms;
    f.reloader->content_process_ended();
    f.now = 200ms;
    // The third crash adds a log line but no second task and no longer wait, so the two later
    // crashes share one reload.
    f.reloader->content_process_ended();
    EXPECT_EQ(f.port.pending(), 1u);
    EXPECT_EQ(f.port.next_delay(), milliseconds(1s));
    EXPECT_EQ(f.lines.size(), 3u);
    f.port.run_next();
    EXPECT_EQ(f.reloads, 2);
}

TEST(CrashReloader, a_pending_reload_is_cancelled_when_the_view_goes) {
    ReloaderFixture f;
    f.reloader->content_process_ended();
    f.reloader->content_process_ended();
    ASSERT_TRUE(f.reloader->reload_pending());
    // Destroying the reloader must withdraw its task, or the port would later call into an object
    // that is gone.
    f.reloader.reset();
    EXPECT_EQ(f.port.cancelled.size(), 1u);
    EXPECT_EQ(f.port.pending(), 0u);
    EXPECT_EQ(f.reloads, 1);
}

TEST(CrashReloader, nothing_is_cancelled_when_no_reload_waits) {
    ReloaderFixture f;
    // A first crash reloads directly without posting a task, so destruction finds no id to cancel.
    f.reloader->content_process_ended();
    f.reloader.reset();
    EXPECT_TRUE(f.port.cancelled.empty());
}

}  // namespace
}  // namespace vantoro
