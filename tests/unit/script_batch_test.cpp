#include "bridge/script_batch.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

CallbackAnswer answer(std::uint32_t id, std::string value) { return {id, std::move(value)}; }

std::string alone(std::uint32_t id, std::string value) { return PageAnswer(answer(id, std::move(value))).render(); }

TEST(ScriptBatch, joins_runs_of_answers_and_keeps_everything_else_in_order) {
    ScriptBatch batch;
    EXPECT_TRUE(batch.add(answer(1, "1")));  // the first asks for a flush
    EXPECT_FALSE(batch.add(answer(2, R"("two")")));
    EXPECT_FALSE(batch.add(R"(console.error("bad message"))"));
    EXPECT_FALSE(batch.add(answer(3, "[3]")));
    EXPECT_FALSE(batch.add(answer(4, "{}")));
    EXPECT_EQ(batch.take(), (std::vector<std::string>{
                                R"(window.__VANTORO_BRIDGE__.runCallbacks([[1,1],[2,"two"]]))",
                                R"(console.error("bad message"))",
                                R"(window.__VANTORO_BRIDGE__.runCallbacks([[3,[3]],[4,{}]]))",
                            }));
    EXPECT_TRUE(batch.empty());
    EXPECT_TRUE(batch.take().empty());
    EXPECT_TRUE(batch.add(answer(5, "5")));  // a new batch after the flush
    EXPECT_EQ(batch.take(), std::vector<std::string>{alone(5, "5")});
}

TEST(ScriptBatch, long_answers_go_alone) {
    ScriptBatch batch;
    const std::string big = "\"" + std::string(1 << 20, 'x') + "\"";
    batch.add(answer(0, "0"));
    batch.add(answer(1, big));
    batch.add(answer(2, "2"));
    const std::vector<std::string> scripts = batch.take();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[1], alone(1, big));
}

// Two answers join while the joined call and the second one alone fit in 1 MiB together.
TEST(ScriptBatch, the_join_limit_counts_the_call_so_far_and_the_next_answer_alone) {
    const std::size_t call = alone(1, "").size() - 4;  // the call around one "[1,]"
    const std::size_t fits = (1u << 20) - 2 * call - 8 - 1;
    for (const std::size_t extra : {0u, 1u}) {
        ScriptBatch batch;
        batch.add(answer(1, "1"));
        batch.add(answer(2, std::string(fits + extra, '2')));
        EXPECT_EQ(batch.take().size(), extra ? 2u : 1u) << extra;
    }
}

// Only answers are joined: a plain script that reads like an answer call goes as it is.
TEST(ScriptBatch, plain_scripts_are_never_joined) {
    ScriptBatch batch;
    const std::string look_alike = alone(1, "1");
    batch.add(look_alike);
    batch.add(answer(2, "2"));
    batch.add(std::string(look_alike));
    EXPECT_EQ(batch.take(), (std::vector<std::string>{look_alike, alone(2, "2"), look_alike}));
}

// A page that asked and then navigated must not get its answers in the next document.
TEST(PageAnswers, answers_for_a_document_that_has_gone_are_dropped) {
    PageAnswers page;
    const PageAnswers::Document first = page.document();
    EXPECT_EQ(page.add(first, answer(1, "1")), PageAnswers::Added::First);
    EXPECT_EQ(page.add(first, answer(2, "2")), PageAnswers::Added::Queued);
    page.document_changed();  // queued, not yet evaluated
    const PageAnswers::Document second = page.document();
    EXPECT_NE(second, first);
    EXPECT_TRUE(page.take().empty());
    EXPECT_EQ(page.add(first, answer(3, "3")), PageAnswers::Added::Dropped);  // still to come
    EXPECT_TRUE(page.take().empty());
    EXPECT_EQ(page.add(second, answer(4, "4")), PageAnswers::Added::First);
    EXPECT_EQ(page.take(), std::vector<std::string>{alone(4, "4")});
}

}  // namespace
}  // namespace vantoro
