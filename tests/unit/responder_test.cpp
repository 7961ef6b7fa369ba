/*
 * Checks that a responder passes on at most one answer: none when it is dropped unanswered, and
 * only the first when a worker thread answers twice.
 */
#include "bridge/responder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace vantoro {
namespace {

TEST(BridgeResponder, one_shot_from_any_thread_and_silent_when_dropped) {
    int sent = 0;
    {
        BridgeResponder dropped([&](BridgeResponse) { ++sent; });
    }
    EXPECT_EQ(sent, 0);

    std::atomic<int> answers{0};
    // After the move below, the sender's closure owns the only strong reference, so watch tells
    // whether that closure still exists.
    auto probe = std::make_shared<int>(0);
    std::weak_ptr<int> watch = probe;
    BridgeResponder r([&answers, probe = std::move(probe)](BridgeResponse) { ++answers; });
    std::thread worker([r = std::move(r)]() mutable {
        r.respond(BridgeResponse::json("1"));
        r.respond(BridgeResponse::json("2"));
        EXPECT_TRUE(r.answered());
    });
    worker.join();
    EXPECT_EQ(answers.load(), 1);
    EXPECT_TRUE(watch.expired());  // the answer released what the sender held
}

}  // namespace
}  // namespace vantoro
