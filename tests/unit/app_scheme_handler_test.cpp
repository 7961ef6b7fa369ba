/*
 * Checks that handling a scheme request returns at once and that the answer comes from a pool
 * thread. A promise holds the job just before serving, so the test can observe the unanswered
 * state and then let the job finish.
 */
#include "shell/scheme/app_scheme_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "shell/scheme/app_scheme.h"
#include "shell/scheme/assets.h"
#include "support/task_pool.h"

namespace vantoro {
namespace {

TEST(AppSchemeHandler, serves_off_the_calling_thread_without_blocking_it) {
    TaskPool pool(2);
    AppSchemeHandler handler(embedded_assets(), "https://app.vantoro.tech", "vantoro", &pool);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The job blocks in this hook until release is set.
    handler.set_before_serve([released] { released.wait(); });

    std::promise<std::pair<std::thread::id, SchemeResponse>> answered;
    auto request = make_scheme_request("vantoro://localhost/index", "GET", {});
    ASSERT_TRUE(request.ok());
    handler.handle(std::move(*request), Responder([&](SchemeResponse r) {
                       // The thread id is read inside the responder, so it names the thread that
                       // delivers the answer.
                       answered.set_value({std::this_thread::get_id(), std::move(r)});
                   }));
    // handle() came back although the job is held: the caller never waits for serving.
    auto result = answered.get_future();
    // No answer within 50 ms shows that the job is really held and that nothing answered early.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    auto [thread, response] = result.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(delivery_headers(response)[0], (std::pair<std::string, std::string>{"content-type", "text/html"}));
}

}  // namespace
}  // namespace vantoro
