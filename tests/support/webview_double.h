#pragma once
// A web view without a platform: a double of the controller's port and a main loop that
// runs posted jobs when the holder turns it. Unit tests, the fuzzer and the benchmark drive
// the shell's own WebViewController through it, the sequence both back ends run.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bridge/bridge.h"
#include "shell/webview/webview_controller.h"

namespace vantoro::doubles {

struct FakeDelays final : DelayPort {
    TaskId post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
        tasks[++last] = {delay, std::move(task)};
        return last;
    }
    void cancel(TaskId id) override { tasks.erase(id); }
    TaskId last = 0;
    std::map<TaskId, std::pair<std::chrono::milliseconds, std::function<void()>>> tasks;
};

// The main loop: posted jobs (from any thread) run when the holder turns it.
struct Loop {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> jobs;
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        posted.notify_all();
    }
    // Runs what is queued now; jobs those post wait for the next turn.
    void turn() {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(jobs);
        }
        for (auto& job : now) job();
    }
    void run_until_idle() {
        for (int i = 0; i < 100; ++i) {
            turn();
            std::lock_guard lock(mutex);
            if (jobs.empty()) return;
        }
    }
    // Turns the loop, waiting for workers' posts, until done() holds; false after a
    // generous bound instead of hanging.
    bool run_until(const std::function<bool()>& done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            turn();
            if (done()) return true;
            std::unique_lock lock(mutex);
            if (!posted.wait_until(lock, give_up, [this] { return !jobs.empty(); })) return false;
        }
    }
};

struct FakePort final : WebViewPort {
    explicit FakePort(Loop& l) : loop(l) {}
    void evaluate(const std::string& script) override { evaluated.push_back(script); }
    void reload() override { ++reloads; }
    DelayPort& delays() override { return delay_port; }
    void later(std::function<void()> job) override { loop.post(std::move(job)); }
    bool process_unresponsive() override { return unresponsive; }
    void probe(std::function<void()> answered) override { probes.push_back(std::move(answered)); }
    void end_content_process() override { ++ended; }
    Loop& loop;
    std::vector<std::string> evaluated;
    int reloads = 0;
    FakeDelays delay_port;
    bool unresponsive = false;
    std::vector<std::function<void()>> probes;  // the page's process answers when the holder calls one
    int ended = 0;
};

// As the platforms reach their main thread: at once when on it, else queued for the loop.
inline std::function<void(std::function<void()>)> to_main_of(Loop& loop) {
    return [&loop, main = std::this_thread::get_id()](std::function<void()> job) {
        if (std::this_thread::get_id() == main) return job();
        loop.post(std::move(job));
    };
}

// One web view of the window "main" over a bridge, for the bridge's endpoints.
struct BridgeView {
    explicit BridgeView(Bridge& bridge)
        : controller(port, {bridge, {"main", "main"}, std::nullopt, to_main_of(loop)}) {}

    // An ipc request as a back end that reads its body at once hands it over (the body
    // is request.body, read only once the head has passed); its one answer, or none when
    // the controller sent none. body_read, if given, tells whether the body was read.
    std::optional<SchemeAnswer> ipc(const IpcRequest& request, bool web_view_present = true,
                                    bool* body_read = nullptr) {
        struct Answers {
            std::mutex mutex;
            std::vector<SchemeAnswer> got;
        };
        auto answers = std::make_shared<Answers>();  // a late answer still finds it
        if (body_read) *body_read = false;
        controller.ipc_request(
            request, web_view_present,
            [&](IpcBody& body) {
                if (body_read) *body_read = true;
                body.add(request.body);
            },
            [answers](SchemeAnswer a) {
                std::lock_guard lock(answers->mutex);
                answers->got.push_back(std::move(a));
            });
        loop.run_until([&] {
            std::lock_guard lock(answers->mutex);
            return !answers->got.empty();
        });
        loop.run_until_idle();
        std::lock_guard lock(answers->mutex);
        if (answers->got.size() != 1) return std::nullopt;
        return std::move(answers->got.front());
    }

    Loop loop;
    FakePort port{loop};
    WebViewController controller;
};

}  // namespace vantoro::doubles
