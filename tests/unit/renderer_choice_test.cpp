#include "shell/app/renderer_choice.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

TEST(RendererChoice, cairo_only_where_gl_can_only_be_software_and_the_user_picked_nothing) {
    struct Case {
        const char* name;
        GraphicsFacts facts;
        Env expected;
    };
    const Env cairo = {{"GSK_RENDERER", "cairo"}};
    const auto none = std::nullopt;
    const Case cases[] = {
        {"no render node", {false, none, none, none}, cairo},
        {"no render node, user picked GL", {false, "gl", none, none}, {}},
        {"no render node, user set it empty", {false, "", none, none}, {}},
        {"render node", {true, none, none, none}, {}},
        {"render node, Mesa told to use software", {true, none, "1", none}, cairo},
        {"render node, Mesa told so in words", {true, none, "TRUE", none}, cairo},
        {"render node, software switch off", {true, none, "0", none}, {}},
        {"render node, software switch empty", {true, none, "", none}, {}},
        {"render node, llvmpipe driver", {true, none, none, "llvmpipe"}, cairo},
        {"render node, softpipe driver", {true, none, none, "softpipe"}, cairo},
        {"render node, a hardware driver", {true, none, none, "radeonsi"}, {}},
        {"render node, software, user picked GL", {true, "ngl", "1", "llvmpipe"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(renderer_environment(c.facts), c.expected) << c.name;
}

TEST(RendererChoice, software_renderer_names) {
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "LLVMPIPE", "softpipe", "Software Rasterizer", "swrast"})
        EXPECT_TRUE(is_software_gl_renderer(name)) << name;
    for (const char* name : {"", "Mesa Intel(R) Xe Graphics (TGL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2",
                             "virgl (Intel)", "AMD Radeon Graphics (radeonsi, renoir, LLVM 15.0.6, DRM 3.49)"})
        EXPECT_FALSE(is_software_gl_renderer(name)) << name;
}

}  // namespace
}  // namespace vantoro
