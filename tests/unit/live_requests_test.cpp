#include "shell/live_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/app_scheme_handler.h"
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
    void send_data(std::span<const std::uint8_t> body) override { note("data " + std::to_string(body.size())); }
    void finish() override { note("finish"); }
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
    EXPECT_EQ(deliver(live, id, small_response(), target), Delivery::Delivered);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"response 200 3", "data 2", "finish"}));
    EXPECT_FALSE(live.is_live(id));  // finishing ends it
    EXPECT_EQ(deliver(live, id, small_response(), target), Delivery::Dropped);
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
        EXPECT_EQ(deliver(live, id, small_response(), target), Delivery::Dropped);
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

TEST(Responder, is_one_shot) {
    int calls = 0;
    Responder r([&](SchemeResponse) { ++calls; });
    Responder moved = std::move(r);
    std::move(r)(SchemeResponse{});  // moved-from: nothing
    std::move(moved)(SchemeResponse{});
    std::move(moved)(SchemeResponse{});
    EXPECT_EQ(calls, 1);
}

TEST(AppSchemeHandler, serves_off_the_calling_thread_without_blocking_it) {
    TaskPool pool(2);
    AppSchemeHandler handler(embedded_assets(), "https://app.vantoro.tech", "vantoro", &pool);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    handler.set_before_serve([released] { released.wait(); });

    std::promise<std::pair<std::thread::id, SchemeResponse>> answered;
    auto request = make_scheme_request("vantoro://localhost/index", "GET", {});
    ASSERT_TRUE(request.ok());
    handler.handle(std::move(*request), Responder([&](SchemeResponse r) {
                       answered.set_value({std::this_thread::get_id(), std::move(r)});
                   }));
    // handle() came back although the job is held: the caller never waits for serving.
    auto result = answered.get_future();
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    auto [thread, response] = result.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(delivery_headers(response)[0], (std::pair<std::string, std::string>{"content-type", "text/html"}));
}

// The whole path: start, job held, stop notice, job finishes -> the answer is dropped.
TEST(AppSchemeHandler, stopped_request_is_dropped_when_its_answer_arrives) {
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
                           outcomes[i].set_value(deliver(live, id, r, target));
                       }));
    }
    live.stop(ids[0]);
    release.set_value();
    EXPECT_EQ(outcomes[0].get_future().get(), Delivery::Dropped);
    EXPECT_EQ(outcomes[1].get_future().get(), Delivery::Delivered);
    EXPECT_EQ(target.calls.size(), 3u);
}

TEST(TaskPool, runs_jobs_in_arrival_order_and_drains_before_joining) {
    std::vector<int> order;
    {
        TaskPool pool(1);
        for (int i = 0; i < 50; ++i) pool.spawn([&order, i] { order.push_back(i); });
        pool.spawn([] { throw 1; });  // a throwing job does not stop the worker
        pool.spawn([&order] { order.push_back(50); });
    }
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_GE(TaskPool::default_size(), 2u);
}

TEST(TaskPool, runs_jobs_concurrently) {
    TaskPool pool(4);
    std::atomic<int> inside{0};
    std::promise<void> all_in;
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    for (int i = 0; i < 4; ++i)
        pool.spawn([&] {
            if (++inside == 4) all_in.set_value();
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return go; });
        });
    // Four jobs are inside at once, or this never returns (ctest's timeout catches it).
    all_in.get_future().wait();
    {
        std::lock_guard lock(m);
        go = true;
    }
    cv.notify_all();
}

}  // namespace
}  // namespace vantoro
