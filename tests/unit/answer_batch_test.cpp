/*
 * Checks how scripts waiting for the page are batched: neighbouring answer calls merge into one
 * runCallbacks call, while other scripts and very long answers stay separate, all in their
 * original order. add() returns true when it starts a batch, and take() empties it, so the next
 * add() returns true again.
 */
#include "bridge/answer_batch.h"

#include <gtest/gtest.h>

#include "bridge/message_endpoint.h"

namespace vantoro {
namespace {

// The value is JSON text and goes in as it stands, so a string must bring its own quotes.
std::string answer(std::uint32_t id, std::string value) {
    const CallbackAnswer a{id, std::move(value)};
    return render_answers(std::span(&a, 1));
}

TEST(ScriptBatch, joins_runs_of_answers_and_keeps_everything_else_in_order) {
    ScriptBatch batch;
    EXPECT_TRUE(batch.add(answer(1, "1")));  // the first asks for a flush
    EXPECT_FALSE(batch.add(answer(2, R"("two")")));
    EXPECT_FALSE(batch.add(R"(console.error("bad message"))"));
    EXPECT_FALSE(batch.add(answer(3, "[3]")));
    EXPECT_FALSE(batch.add(answer(4, "{}")));
    // The console call splits the four answers into two pairs; merging across it would change the
    // order in which the page runs them.
    EXPECT_EQ(batch.take(), (std::vector<std::string>{
                                R"(window.__VANTORO_BRIDGE__.runCallbacks([[1,1],[2,"two"]]))",
                                R"(console.error("bad message"))",
                                R"(window.__VANTORO_BRIDGE__.runCallbacks([[3,[3]],[4,{}]]))",
                            }));
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(batch.take().empty());
    EXPECT_TRUE(batch.add(answer(5, "5")));  // a new batch after the flush
    EXPECT_EQ(batch.take(), std::vector<std::string>{answer(5, "5")});
}

TEST(ScriptBatch, long_answers_go_alone) {
    ScriptBatch batch;
    // The value is over a million characters long, and its small neighbours must not be joined to
    // it or to each other.
    const std::string big = answer(1, "\"" + std::string(1 << 20, 'x') + "\"");
    batch.add(answer(0, "0"));
    batch.add(big);
    batch.add(answer(2, "2"));
    const std::vector<std::string> scripts = batch.take();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[1], big);
}

TEST(ScriptBatch, only_answer_calls_count_as_answers) {
    // Near misses: text after the call, a missing window prefix, and a call cut off before its
    // end.
    for (const char* other : {"window.__VANTORO_BRIDGE__.runCallbacks([])x", "runCallbacks([[1,1]])",
                              "window.__VANTORO_BRIDGE__.runCallbacks(["})
        EXPECT_FALSE(is_answer_script(other)) << other;
    EXPECT_TRUE(is_answer_script(answer(1, "1")));
}

}  // namespace
}  // namespace vantoro
