/*
 * Checks a queue that holds scripts until the first navigation commits, hands them to a runner in
 * order, and then passes later ones straight through. The runner is a callback given at
 * construction, and it may ask for another script while the queue is draining.
 */
#include "shell/webview/early_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantoro {
namespace {

TEST(EarlyScripts, held_until_the_first_commit_then_run_in_order_then_at_once) {
    std::vector<std::string> ran;
    EarlyScriptQueue queue([&](const std::string& s) { ran.push_back(s); });
    queue.evaluate("a");
    queue.evaluate("b");
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(queue.committed());

    queue.navigation_committed();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    queue.evaluate("c");
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));

    // Later commits release nothing again.
    queue.navigation_committed();
    EXPECT_EQ(ran.size(), 3u);
}

TEST(EarlyScripts, a_script_asked_for_while_the_queue_drains_runs_after_the_queued_ones) {
    std::vector<std::string> ran;
    // The runner has to reach the queue it is being passed to, so it goes through a pointer set
    // afterwards. That works because no script runs before the commit.
    EarlyScriptQueue* self = nullptr;
    EarlyScriptQueue queue([&](const std::string& s) {
        ran.push_back(s);
        if (s == "a") self->evaluate("from-a");
    });
    self = &queue;
    queue.evaluate("a");
    queue.evaluate("b");
    queue.navigation_committed();
    // Running the nested script at once would give a, from-a, b.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "from-a"}));
}

TEST(EarlyScripts, nothing_queued_means_nothing_runs) {
    int runs = 0;
    EarlyScriptQueue queue([&](const std::string&) { ++runs; });
    queue.navigation_committed();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(queue.committed());
}

}  // namespace
}  // namespace vantoro
