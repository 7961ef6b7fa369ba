/*
 * Runs choose_renderer on made-up GraphicsFacts and checks both halves of its answer, the
 * environment variables to set and whether compositing is off, then sorts renderer names with
 * is_software_gl_renderer. The facts are passed in, so the results don't depend on the graphics of
 * the machine running the tests.
 */
#include "shell/linux/renderer_choice.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Where GL can only be software: GTK's cairo renderer and the engine non-composited, each
// unless the user chose for that side; hardware GL keeps both defaults.
TEST(RendererChoice, the_cheap_path_only_where_gl_can_only_be_software_and_each_side_as_the_user_set_it) {
    struct Case {
        const char* name;
        GraphicsFacts facts;
        RendererChoice expected;
    };
    const Env cairo = {{"GSK_RENDERER", "cairo"}}, shared_memory = {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}};
    // Unset differs from set but empty: an empty GSK value still counts as the user's choice and
    // keeps cairo out, while an empty Mesa switch counts as off.
    const auto none = std::nullopt;
    // The dmabuf variable and compositing_off go together as the engine's side; cairo is GTK's
    // side and can be dropped without them.
    const RendererChoice cheap{{cairo[0], shared_memory[0]}, true}, engine_only{shared_memory, true}, unchanged{};
    // In the last row "1" and llvmpipe both say software, but the user picked "ngl", so cairo is
    // left out and only the engine's side applies: engine_only.
    const Case cases[] = {
        {"no render node", {false, none, none, none, false}, cheap},
        {"no render node, user picked GL", {false, "gl", none, none, false}, engine_only},
        {"no render node, user set it empty", {false, "", none, none, false}, engine_only},
        {"no render node, user set an engine switch", {false, none, none, none, true}, {cairo, false}},
        {"no render node, user set both", {false, "gl", none, none, true}, unchanged},
        {"render node", {true, none, none, none, false}, unchanged},
        {"render node, user set an engine switch", {true, none, none, none, true}, unchanged},
        {"render node, Mesa told to use software", {true, none, "1", none, false}, cheap},
        {"render node, Mesa told so in words", {true, none, "TRUE", none, false}, cheap},
        {"render node, software switch off", {true, none, "0", none, false}, unchanged},
        {"render node, software switch empty", {true, none, "", none, false}, unchanged},
        {"render node, llvmpipe driver", {true, none, none, "llvmpipe", false}, cheap},
        {"render node, softpipe driver", {true, none, none, "softpipe", false}, cheap},
        {"render node, a hardware driver", {true, none, none, "radeonsi", false}, unchanged},
        {"render node, software, user picked GL", {true, "ngl", "1", "llvmpipe", false}, engine_only},
    };
    for (const Case& c : cases) {
        const RendererChoice got = choose_renderer(c.facts);
        // Compares the pairs in order, cairo before the engine's variable.
        EXPECT_EQ(got.environment, c.expected.environment) << c.name;
        EXPECT_EQ(got.compositing_off, c.expected.compositing_off) << c.name;
    }
}

TEST(RendererChoice, software_renderer_names) {
    // Matching ignores case, as "LLVMPIPE" shows.
    for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "LLVMPIPE", "softpipe", "Software Rasterizer", "swrast"})
        EXPECT_TRUE(is_software_gl_renderer(name)) << name;
    // The AMD name contains "LLVM" though it is a hardware driver, so matching on "llvm" alone
    // would wrongly send it down the software path.
    for (const char* name : {"", "Mesa Intel(R) Xe Graphics (TGL GT2)", "NVIDIA GeForce RTX 3060/PCIe/SSE2",
                             "virgl (Intel)", "AMD Radeon Graphics (radeonsi, renoir, LLVM 15.0.6, DRM 3.49)"})
        EXPECT_FALSE(is_software_gl_renderer(name)) << name;
}

}  // namespace
}  // namespace vantoro
