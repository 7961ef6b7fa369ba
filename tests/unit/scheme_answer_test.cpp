/*
 * Checks that a responder's callback runs at most once, through the object that was moved to and
 * not the moved-from one.
 */
#include "shell/scheme/scheme_answer.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(OneShot, is_one_shot) {
    int calls = 0;
    Responder r([&](SchemeResponse) { ++calls; });
    Responder moved = std::move(r);
    std::move(r)(SchemeResponse{});  // moved-from: nothing
    std::move(moved)(SchemeResponse{});
    std::move(moved)(SchemeResponse{});
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vantoro
