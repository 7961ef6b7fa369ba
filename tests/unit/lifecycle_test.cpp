/*
 * Drives Lifecycle against a fake platform that records calls instead of touching real windows, so
 * tests can compare the order of platform calls and of emitted events. The fake only notes a
 * destroy request; the test itself then calls destroyed(), standing in for the platform's notice.
 * A batch runs from begin_event() through the requests to events_cleared(), which stops the loop
 * if an exit is pending, and exit() follows once the loop has returned.
 */
#include "shell/app/lifecycle.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace vantoro {
namespace {

// Records what the core asks of the platform; destroying a window reports it back.
class FakePlatform : public Platform {
public:
    std::optional<MonitorInfo> primary_monitor() override { return MonitorInfo{0, 0, 1920, 1080, 1.0, 1080}; }
    Result<WindowId> create_window(const WindowPlan& plan) override {
        // Fails before a plan is recorded or an id is used up, so a failed creation leaves no
        // trace in the fake.
        if (fail_create) return make_error("no web view");
        plans.push_back(plan);
        return next_id++;
    }
    void destroy_window(WindowId id) override {
        destroyed.push_back(id);
        calls.push_back("destroy " + std::to_string(id));
    }
    void end_page_processes(WindowId id) override { calls.push_back("end pages " + std::to_string(id)); }
    void stop_loop() override { ++stops; }

    bool fail_create = false;
    // The literal 7 in the tests is this first id, so the two must change together.
    WindowId next_id = 7;
    std::vector<WindowPlan> plans;
    std::vector<WindowId> destroyed;
    std::vector<std::string> calls;  // destroying and ending page processes, in order
    int stops = 0;
};

std::vector<WindowDefinition> one_window() {
    WindowDefinition def;
    def.title = "Vantoro";
    def.center = true;
    def.width = 1280;
    def.height = 800;
    return {def};
}

struct Fixture {
    FakePlatform platform;
    // Members are built in declaration order, so platform has to stay above lifecycle, which takes
    // it as an argument.
    Lifecycle lifecycle{one_window(), platform, "vantoro://localhost/"};
    std::vector<LifecycleEventKind> events;
    Fixture() {
        // The callback captures this, so a Fixture must stay where it was constructed; a copied
        // callback would still write to the old object.
        lifecycle.set_observer([this](const LifecycleEvent& e) { events.push_back(e.kind); });
    }
};

using K = LifecycleEventKind;

TEST(Lifecycle, ready_creates_the_window_once) {
    Fixture f;
    ASSERT_TRUE(f.lifecycle.ready().ok());
    // A repeated ready() succeeds too, but the single plan below shows that it creates nothing.
    ASSERT_TRUE(f.lifecycle.ready().ok());
    ASSERT_EQ(f.platform.plans.size(), 1u);
    // Centred on the 1920 by 1080 monitor: (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140.
    EXPECT_EQ(f.platform.plans[0].position, (Point{320, 140}));
    EXPECT_EQ(f.lifecycle.windows().size(), 1u);
    // The definition sets no label, so the window is found under "main".
    EXPECT_EQ(f.lifecycle.find("main"), WindowId{7});
}

TEST(Lifecycle, window_creation_failure_is_an_error_value) {
    Fixture f;
    f.platform.fail_create = true;
    Result<void> r = f.lifecycle.ready();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "no web view");
}

TEST(Lifecycle, close_path_destroys_then_exits_with_zero_at_the_end_of_the_batch) {
    Fixture f;
    ASSERT_TRUE(f.lifecycle.ready().ok());
    f.lifecycle.begin_event();
    f.lifecycle.close_requested(7);
    // The page's process goes first: once the web view is destroyed nothing reaches it.
    EXPECT_EQ(f.platform.calls, (std::vector<std::string>{"end pages 7", "destroy 7"}));
    EXPECT_FALSE(f.lifecycle.exit_code());  // the store is emptied only by the destroyed event
    f.lifecycle.destroyed(7);
    EXPECT_EQ(f.lifecycle.exit_code(), 0);
    EXPECT_EQ(f.platform.stops, 0);
    f.lifecycle.events_cleared();
    // A second end of batch still raises EventsCleared, but must not stop the loop again.
    f.lifecycle.events_cleared();
    EXPECT_EQ(f.platform.stops, 1);
    f.lifecycle.begin_event();  // a pending exit survives the reset
    EXPECT_EQ(f.lifecycle.exit_code(), 0);
    f.lifecycle.exit();
    f.lifecycle.exit();
    // The two WindowEvents come from close_requested() and destroyed(); ExitRequested follows
    // because the last window is gone. begin_event() adds nothing, and the repeated exit() adds no
    // second Exit.
    EXPECT_EQ(f.events, (std::vector<K>{K::Ready, K::WindowEvent, K::WindowEvent, K::ExitRequested,
                                       K::EventsCleared, K::EventsCleared, K::Exit}));
}

TEST(Lifecycle, prevented_close_keeps_the_window) {
    Fixture f;
    ASSERT_TRUE(f.lifecycle.ready().ok());
    f.lifecycle.set_close_preventer([](const std::string& label) { return label == "main"; });
    f.lifecycle.close_requested(7);
    EXPECT_TRUE(f.platform.calls.empty());  // the page keeps its process too
    f.lifecycle.events_cleared();
    EXPECT_EQ(f.platform.stops, 0);
}

TEST(Lifecycle, terminate_path_raises_only_the_exit_event) {
    Fixture f;
    ASSERT_TRUE(f.lifecycle.ready().ok());
    // Drops the Ready event so that the comparison sees only what exit() raises.
    f.events.clear();
    f.lifecycle.exit();
    EXPECT_EQ(f.events, std::vector<K>{K::Exit});
    EXPECT_TRUE(f.platform.destroyed.empty());
    EXPECT_FALSE(f.lifecycle.exit_code());
}

TEST(Lifecycle, terminate_request_raises_the_exit_event_once_and_stops_the_loop) {
    Fixture f;
    ASSERT_TRUE(f.lifecycle.ready().ok());
    f.events.clear();
    f.lifecycle.begin_event();
    f.lifecycle.terminate();
    f.lifecycle.terminate();  // a second signal while ending
    f.lifecycle.events_cleared();
    f.lifecycle.exit();  // the loop has returned
    // Exit is raised by terminate() itself, ahead of the end of the batch, which is why the later
    // exit() has nothing left to raise.
    EXPECT_EQ(f.events, (std::vector<K>{K::Exit, K::EventsCleared}));
    EXPECT_EQ(f.platform.stops, 1);
    // Nothing is destroyed, but no page's process outlives the shell, once for each window.
    EXPECT_EQ(f.platform.calls, std::vector<std::string>{"end pages 7"});
    // Accepts either no exit code or zero; only a nonzero code fails.
    EXPECT_EQ(f.lifecycle.exit_code().value_or(0), 0);
}

TEST(Lifecycle, the_systems_end_requests_are_terminate_requests) {
    const std::span<const int> signals = termination_signals();
    EXPECT_EQ(std::vector<int>(signals.begin(), signals.end()), (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

TEST(Lifecycle, a_second_launch_reports_reopen_and_presents_every_window) {
    EXPECT_TRUE(window_is_visible(true, false));
    EXPECT_FALSE(window_is_visible(true, true));
    EXPECT_FALSE(window_is_visible(false, false));
    for (const bool visible : {true, false}) {
        Fixture f;
        ASSERT_TRUE(f.lifecycle.ready().ok());
        // Stays empty unless a Reopen event arrives, so a missing event fails the comparison even
        // when visible is false.
        std::optional<bool> flag;
        f.lifecycle.set_observer([&](const LifecycleEvent& e) {
            if (e.kind == K::Reopen) flag = e.has_visible_windows;
        });
        EXPECT_EQ(f.lifecycle.launched_again(visible), std::vector<WindowId>{7});
        EXPECT_EQ(flag, visible);
        EXPECT_EQ(f.platform.plans.size(), 1u);  // nothing created
        EXPECT_FALSE(f.lifecycle.exit_code());
    }
}

TEST(Lifecycle, reopen_and_opened_urls_change_nothing) {
    Fixture f;
    ASSERT_TRUE(f.lifecycle.ready().ok());
    EXPECT_TRUE(f.lifecycle.reopen(true));
    EXPECT_FALSE(f.lifecycle.reopen(false));
    f.lifecycle.opened_urls({"https://example.test/"});
    EXPECT_EQ(f.platform.plans.size(), 1u);
    EXPECT_TRUE(f.platform.destroyed.empty());
    EXPECT_FALSE(f.lifecycle.exit_code());
}

TEST(Lifecycle, events_for_unknown_windows_are_ignored) {
    Fixture f;
    ASSERT_TRUE(f.lifecycle.ready().ok());
    // Id 99 was never handed out by the fake, so neither call may touch window 7 or start an exit.
    f.lifecycle.close_requested(99);
    f.lifecycle.destroyed(99);
    EXPECT_TRUE(f.platform.destroyed.empty());
    EXPECT_FALSE(f.lifecycle.exit_code());
}

}  // namespace
}  // namespace vantoro
