#include "bridge/script_batch.h"

#include <gtest/gtest.h>

#include "bridge/message_endpoint.h"

namespace vantoro {
namespace {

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
    const std::string big = answer(1, "\"" + std::string(1 << 20, 'x') + "\"");
    batch.add(answer(0, "0"));
    batch.add(big);
    batch.add(answer(2, "2"));
    const std::vector<std::string> scripts = batch.take();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[1], big);
}

TEST(ScriptBatch, only_answer_calls_count_as_answers) {
    for (const char* other : {"window.__VANTORO_BRIDGE__.runCallbacks([])x", "runCallbacks([[1,1]])",
                              "window.__VANTORO_BRIDGE__.runCallbacks(["})
        EXPECT_FALSE(is_answer_script(other)) << other;
    EXPECT_TRUE(is_answer_script(answer(1, "1")));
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
    EXPECT_EQ(page.take(), std::vector<std::string>{answer(4, "4")});
}

}  // namespace
}  // namespace vantoro
