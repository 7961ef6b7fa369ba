#include "shell/scheme/live_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/ipc_request.h"
#include "shell/scheme/app_scheme_handler.h"
#include "shell/app/lifecycle.h"
#include "support/task_pool.h"

namespace vantoro {
namespace {

// Records the platform calls; optionally runs a callback at one of them (a stop notice
// arriving in between).
struct RecordingTarget : DeliveryTarget {
    std::vector<std::string> calls;
    std::function<void(const std::string&)> on_call;
    void note(const std::string& call) {
        calls.push_back(call);
        if (on_call) on_call(call);
    }
    void send_response(std::uint16_t status, const HeaderList& headers) override {
        note("response " + std::to_string(status) + " " + std::to_string(headers.size()));
    }
    void send_data(std::string body) override { note("data " + std::to_string(body.size())); }
    void finish() override { note("finish"); }
    void fail() override { note("fail"); }
};

SchemeResponse small_response() {
    SchemeResponse r;
    r.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "null"}};
    r.body = {'o', 'k'};
    return r;
}

TEST(LiveRequests, live_request_gets_response_data_and_finish_once) {
    LiveRequests live;
    auto id = live.start(1);
    RecordingTarget target;
    EXPECT_EQ(deliver(live, id, scheme_answer(small_response()), target), Delivery::Delivered);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"response 200 3", "data 2", "finish"}));
    EXPECT_FALSE(live.is_live(id));  // finishing ends it
    EXPECT_EQ(deliver(live, id, scheme_answer(small_response()), target), Delivery::Dropped);
    EXPECT_EQ(target.calls.size(), 3u);
}

TEST(LiveRequests, nothing_reaches_the_platform_after_a_stop) {
    struct Case {
        const char* stop_at;  // "" = stopped before delivery starts
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"response 200 3", {"response 200 3"}},
        {"data 2", {"response 200 3", "data 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop_at);
        LiveRequests live;
        auto id = live.start(1);
        RecordingTarget target;
        if (std::string(c.stop_at).empty()) live.stop(id);
        target.on_call = [&](const std::string& call) {
            if (call == c.stop_at) live.stop(id);
        };
        EXPECT_EQ(deliver(live, id, scheme_answer(small_response()), target), Delivery::Dropped);
        EXPECT_EQ(target.calls, c.expected);
    }
}

// Both schemes end in the same answer: the ipc endpoint's and the app scheme's, each
// with its headers as handed over, and a network failure as the one call it is.
TEST(LiveRequests, every_scheme_answer_goes_through_one_delivery) {
    SchemeAnswer ipc;
    ipc.status = 405;
    ipc.headers.add("Content-Type", "text/plain");
    ipc.headers.add("Access-Control-Allow-Origin", "*");
    ipc.body = "only POST";
    struct Case {
        const char* name;
        SchemeAnswer answer;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"app scheme", scheme_answer(small_response()), {"response 200 3", "data 2", "finish"}},
        {"ipc", ipc, {"response 405 2", "data 9", "finish"}},
        {"ipc refusal", ipc_network_failure(), {"fail"}},
        {"unrepresentable", unrepresentable_request_answer(), {"response 404 0", "data 0", "finish"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRequests live;
        auto id = live.start(1);
        RecordingTarget target;
        EXPECT_EQ(deliver(live, id, c.answer, target), Delivery::Delivered);
        EXPECT_EQ(target.calls, c.expected);
        EXPECT_FALSE(live.is_live(id));
        EXPECT_EQ(deliver(live, id, c.answer, target), Delivery::Dropped);  // once only
        EXPECT_EQ(target.calls, c.expected);
    }
}

TEST(LiveRequests, a_gone_web_view_takes_only_its_own_requests) {
    LiveRequests live;
    auto a1 = live.start(10), a2 = live.start(10), b = live.start(20);
    live.view_gone(10);
    EXPECT_FALSE(live.is_live(a1));
    EXPECT_FALSE(live.is_live(a2));
    EXPECT_TRUE(live.is_live(b));
    EXPECT_EQ(live.live_count(), 1u);
}

// The whole path: start, job held, stop notice, job finishes -> the answer is dropped.
TEST(LiveRequests, a_stopped_app_scheme_request_is_dropped_when_its_answer_arrives) {
    TaskPool pool(2);
    AppSchemeHandler handler(embedded_assets(), "null", "vantoro", &pool);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    handler.set_before_serve([released] { released.wait(); });

    LiveRequests live;
    RecordingTarget target;
    std::vector<std::promise<Delivery>> outcomes(2);
    std::vector<LiveRequests::Id> ids;
    for (int i = 0; i < 2; ++i) {
        ids.push_back(live.start(1));
        auto request = make_scheme_request("vantoro://localhost/", "GET", {});
        ASSERT_TRUE(request.ok());
        handler.handle(std::move(*request), Responder([&, i, id = ids.back()](SchemeResponse r) {
                           // Stands in for the hop to the main thread.
                           static std::mutex m;
                           std::lock_guard lock(m);
                           outcomes[i].set_value(deliver(live, id, scheme_answer(std::move(r)), target));
                       }));
    }
    live.stop(ids[0]);
    release.set_value();
    EXPECT_EQ(outcomes[0].get_future().get(), Delivery::Dropped);
    EXPECT_EQ(outcomes[1].get_future().get(), Delivery::Delivered);
    EXPECT_EQ(target.calls.size(), 3u);
}

// Quit while app-scheme answers are in flight. One worker is inside a delivery that waits
// for the main loop (as a task call from a worker does), which will never run again;
// another request waits in the queue. The end of the process must come back on its own,
// and nothing more may reach the platform, then or later.
TEST(LiveRequests, quitting_with_a_worker_blocked_mid_delivery_neither_hangs_nor_delivers_more) {
    struct MainLoopTarget : DeliveryTarget {
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::string> calls;
        bool loop_runs = false;
        void note(const char* call) {
            std::unique_lock lock(m);
            calls.push_back(call);
            cv.notify_all();
            if (calls.size() == 1) cv.wait(lock, [this] { return loop_runs; });
        }
        void send_response(std::uint16_t, const HeaderList&) override { note("response"); }
        void send_data(std::string) override { note("data"); }
        void finish() override { note("finish"); }
        void fail() override { note("fail"); }
    };
    // Shared with the jobs: the worker left behind outlives this test's frame.
    auto target = std::make_shared<MainLoopTarget>();
    auto live = std::make_shared<LiveRequests>();
    auto returned = std::make_shared<std::promise<Delivery>>();
    std::future<Delivery> blocked_outcome = returned->get_future();

    TaskPool pool(1);
    AppSchemeHandler handler(embedded_assets(), "null", "vantoro", &pool);
    std::vector<LiveRequests::Id> ids;
    for (int i = 0; i < 2; ++i) {
        ids.push_back(live->start(7));
        auto request = make_scheme_request("vantoro://localhost/", "GET", {});
        ASSERT_TRUE(request.ok());
        handler.handle(std::move(*request), Responder([target, live, returned, i, id = ids.back()](SchemeResponse r) {
                           const Delivery outcome = deliver(*live, id, scheme_answer(std::move(r)), *target);
                           if (i == 0) returned->set_value(outcome);
                       }));
    }
    {
        std::unique_lock lock(target->m);
        target->cv.wait(lock, [&] { return !target->calls.empty(); });  // mid-delivery now
    }

    // Run on its own thread, so that a hang fails the test instead of stalling it.
    auto ended = std::async(std::launch::async, [&pool] { end_process_work(&pool, std::chrono::milliseconds(100)); });
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the end of the process hung";

    EXPECT_FALSE(live->is_live(ids[0]));
    EXPECT_FALSE(live->is_live(ids[1]));
    EXPECT_FALSE(live->is_live(live->start(7)));  // a request arriving after the end is never live
    pool.spawn([target] { target->note("late job"); });  // the stopped pool runs nothing

    // Were the loop to run after all, the blocked delivery stops at its next check.
    {
        std::lock_guard lock(target->m);
        target->loop_runs = true;
    }
    target->cv.notify_all();
    EXPECT_EQ(blocked_outcome.get(), Delivery::Dropped);
    std::lock_guard lock(target->m);
    EXPECT_EQ(target->calls, std::vector<std::string>{"response"});
}

}  // namespace
}  // namespace vantoro
