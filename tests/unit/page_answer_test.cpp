/*
 * Checks that several callback answers are joined into one script call, that a plain script passes
 * through untouched, and that the predicted size of an answer matches what is rendered.
 */
#include "bridge/page_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace vantoro {
namespace {

TEST(PageAnswer, answers_render_as_one_call_and_plain_scripts_as_they_are) {
    const CallbackAnswer answers[] = {{7, "1"}, {8, R"("no")"}, {4294967295u, "[]"}};
    const std::string joined = render_answers(answers);
    EXPECT_EQ(joined, R"(window.__VANTORO_BRIDGE__.runCallbacks([[7,1],[8,"no"],[4294967295,[]]]))");
    std::size_t pairs = 0;
    for (const CallbackAnswer& a : answers) pairs += rendered_answer_size(a);
    // The per-answer size leaves out separators, so n answers need n - 1 commas added.
    EXPECT_EQ(joined.size(), kAnswersOpen.size() + pairs + 2 + kAnswersClose.size());  // two commas

    EXPECT_EQ(PageAnswer(answers[0]).render(), "window.__VANTORO_BRIDGE__.runCallbacks([[7,1]])");
    EXPECT_EQ(PageAnswer("console.error(1)").render(), "console.error(1)");
    EXPECT_EQ(PageAnswer("x").answer(), nullptr);
}

}  // namespace
}  // namespace vantoro
