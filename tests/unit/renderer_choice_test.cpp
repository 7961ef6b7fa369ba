#include "shell/renderer_choice.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

TEST(RendererChoice, shared_memory_path_only_without_gpu_and_without_the_users_own_setting) {
    struct Case {
        const char* name;
        GraphicsFacts facts;
        Env expected;
    };
    const Case cases[] = {
        {"software GL only", {false, std::nullopt}, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}},
        {"hardware GL", {true, std::nullopt}, {}},
        {"user keeps DMA-BUF", {false, "0"}, {}},
        {"user set it, empty", {false, ""}, {}},
        {"user disables on hardware", {true, "1"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(renderer_environment(c.facts), c.expected) << c.name;
}

}  // namespace
}  // namespace vantoro
