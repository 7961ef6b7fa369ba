#include "shell/renderer_choice.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

TEST(RendererChoice, cairo_only_where_gl_can_only_be_software_and_the_user_picked_nothing) {
    struct Case {
        const char* name;
        GraphicsFacts facts;
        Env expected;
        bool probe;
    };
    const Env cairo = {{"GSK_RENDERER", "cairo"}};
    const Case cases[] = {
        {"no render node", {false, std::nullopt, std::nullopt}, cairo, false},
        {"no render node, user picked GL", {false, std::nullopt, "gl"}, {}, false},
        {"no render node, user set it empty", {false, std::nullopt, ""}, {}, false},
        {"render node, not probed yet", {true, std::nullopt, std::nullopt}, {}, true},
        {"render node, hardware GL", {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", std::nullopt}, {}, true},
        {"render node, llvmpipe", {true, "llvmpipe (LLVM 15.0.6, 256 bits)", std::nullopt}, cairo, true},
        {"render node, softpipe", {true, "softpipe", std::nullopt}, cairo, true},
        {"render node, llvmpipe, user picked GL", {true, "llvmpipe (LLVM 15.0.6, 256 bits)", "ngl"}, {}, false},
        {"render node, hardware GL, user picked cairo", {true, "AMD Radeon RX 6600", "cairo"}, {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renderer_environment(c.facts), c.expected) << c.name;
        EXPECT_EQ(wants_gl_renderer_probe(c.facts), c.probe) << c.name;
    }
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
