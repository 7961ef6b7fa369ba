/*
 * Drives the start-up against a fake backend and checks what a user of the process would see: the
 * exit status and the text on standard error. Except for the stack-size test, which calls the
 * thread helper directly, each scenario runs in a forked child, so a fatal exit ends the child and
 * not the test runner. A scenario starts from seams that work and a backend that succeeds, then
 * replaces the piece under test.
 */
#include "shell/app/startup.h"

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <cstring>

#include <gtest/gtest.h>

namespace vantoro {
namespace {

class FakePlatform : public Platform {
public:
    std::optional<MonitorInfo> primary_monitor() override { return std::nullopt; }
    Result<WindowId> create_window(const WindowPlan&) override { return WindowId{1}; }
    void destroy_window(WindowId) override {}
    void end_page_processes(WindowId) override {}
    void stop_loop() override {}
};

// Succeeds by default: a null error pointer or an empty hook means that step does nothing and
// reports no failure. Tests set these before run_child takes its copy.
class FakeBackend : public Backend {
public:
    Platform& platform() override { return platform_; }
    Result<void> construct(Shell& shell) override {
        key_seen = shell.invoke_key;
        if (construct_error) return make_error(construct_error);
        return {};
    }
    Result<int> run(Shell&) override {
        if (on_run) on_run();
        if (run_error) return make_error(run_error);
        return 0;
    }
    void remove_left_downloads(const std::atomic<bool>& stop) override {
        if (left_downloads) left_downloads(stop);
    }
    std::function<void()> on_run;
    std::function<void(const std::atomic<bool>&)> left_downloads;
    const char* construct_error = nullptr;
    const char* run_error = nullptr;
    std::string key_seen;

private:
    FakePlatform platform_;
};

// A status of -1 stands for a child that did not exit normally, such as one ended by a signal.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the start-up in a child process, as the real process would, and collects its
// exit status and standard error.
Outcome run_child(FakeBackend backend, StartupSeams seams) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Empties the stdio buffers before the fork, so the child does not inherit pending output that
    // could be written twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 2);
        // _Exit skips the exit handlers and static destructors inherited from the test runner, and
        // keeps the child from returning into the remaining tests.
        std::_Exit(run_main(backend, seams));
    }
    ::close(fds[1]);
    Outcome out;
    char buf[4096];
    // Reading reaches end of file only once every write end is closed, the parent's copy included.
    // Draining before waitpid also matters: a child blocked on a full pipe would never exit.
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.err.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

StartupSeams working_seams() {
    StartupSeams seams = default_seams();
    seams.build_context = [] { return build_context(AssetTable{}); };
    return seams;
}

TEST(Startup, each_fatal_failure_reports_once_and_exits_101) {
    struct Case {
        const char* name;
        std::function<void(FakeBackend&, StartupSeams&)> arrange;
        std::vector<std::string> expected;
    } cases[] = {
        {"entropy",
         [](FakeBackend&, StartupSeams& s) {
             // The expected text comes from errno, so the fake has to set it before returning -1.
             s.entropy = [](void*, std::size_t) {
                 errno = ENOSYS;
                 return -1;
             };
         },
         {std::strerror(ENOSYS)}},
        {"thread",
         [](FakeBackend&, StartupSeams& s) {
             // Fails without ever calling the function it is given. The fake supplies only the
             // reason; the expected prefix about the 8MiB stack has to come from the start-up
             // code.
             s.run_on_thread = [](std::function<void()>, std::size_t) -> Result<void> {
                 return make_error(std::strerror(EAGAIN));
             };
         },
         {std::string("unable to create thread with 8MiB stack: ") + std::strerror(EAGAIN)}},
        {"context",
         [](FakeBackend&, StartupSeams& s) {
             s.build_context = []() -> Result<Context> { return make_error("the start URL does not parse"); };
         },
         {"the start URL does not parse\n", "building the application context failed"}},
        {"construct", [](FakeBackend& b, StartupSeams&) { b.construct_error = "no menu"; },
         {"error while running Vantoro: no menu"}},
        {"window", [](FakeBackend& b, StartupSeams&) { b.run_error = "no web view"; },
         {"Failed to setup app: no web view"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend backend;
        StartupSeams seams = working_seams();
        c.arrange(backend, seams);
        const Outcome out = run_child(backend, seams);
        EXPECT_EQ(out.status, 101);
        for (const std::string& text : c.expected) EXPECT_NE(out.err.find(text), std::string::npos) << out.err;
        // One report: a single line, two for the context failure (its own report, then ours).
        const long lines = std::count(out.err.begin(), out.err.end(), '\n');
        EXPECT_EQ(lines, std::string(c.name) == "context" ? 2 : 1) << out.err;
    }
}

TEST(Startup, a_normal_run_exits_with_the_loop_status_and_prints_nothing) {
    const Outcome out = run_child(FakeBackend{}, working_seams());
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
}

// Standard error is the child's only way back to the test.
void say(const char* line) { (void)!::write(2, line, std::strlen(line)); }

TEST(Startup, left_downloads_are_removed_beside_the_loop_and_stopped_before_the_process_ends) {
    struct Seen {
        std::atomic<bool> loop_entered{false};
        std::atomic<bool> removal_saw_loop{false};
    };
    // After the fork these flags change only in the child's memory, so the parent cannot assert on
    // them and relies on the printed lines instead.
    auto seen = std::make_shared<Seen>();
    // Polls up to 500 times at 10 ms, about 5 s, then returns the condition's final value, so a
    // timeout yields false rather than a hang.
    const auto within_5_s = [](const std::function<bool()>& pred) {
        for (int i = 0; i < 500 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pred();
    };
    FakeBackend backend;
    // A removal on the path to the window would never see the loop.
    backend.on_run = [seen, within_5_s] {
        seen->loop_entered = true;
        within_5_s([&] { return seen->removal_saw_loop.load(); });
    };
    // The two hooks wait for each other: the loop stays open until the removal has seen it, and
    // the removal then waits for the stop flag. Each line is printed only if its wait succeeded,
    // so a missing line shows which half failed.
    backend.left_downloads = [seen, within_5_s](const std::atomic<bool>& stop) {
        if (within_5_s([&] { return seen->loop_entered.load(); })) say("beside the loop\n");
        seen->removal_saw_loop = true;
        if (within_5_s([&] { return stop.load(); })) say("stopped\n");
    };
    const Outcome out = run_child(backend, working_seams());
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "beside the loop\nstopped\n");
}

TEST(Startup, the_context_thread_has_an_8_mib_stack) {
    std::size_t stack = 0;
    ASSERT_TRUE(run_on_new_thread(
        [&] {
            pthread_attr_t attr;
            pthread_getattr_np(pthread_self(), &attr);
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        },
        kContextThreadStack));
    // Spelled out as 8 * 1024 * 1024 bytes, so changing the constant alone makes this fail.
    EXPECT_EQ(stack, std::size_t{8388608});
}

}  // namespace
}  // namespace vantoro
