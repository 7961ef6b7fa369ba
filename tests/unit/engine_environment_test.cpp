/*
 * Checks that the variables removed for the engine are exactly the two inspector ones, and that
 * none of them is a variable the renderer choice sets.
 */
#include "shell/linux/engine_environment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/linux/renderer_choice.h"

namespace vantoro {
namespace {

// A set makes the comparison independent of the order of the list.
std::set<std::string> removed() {
    std::set<std::string> names;
    for (const char* name : page_exposing_engine_variables()) names.insert(name);
    return names;
}

TEST(EngineEnvironment, the_inspector_servers_are_removed) {
    EXPECT_EQ(removed(), (std::set<std::string>{"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"}));
}

TEST(EngineEnvironment, nothing_the_shell_sets_itself_is_removed) {
    GraphicsFacts software, gpu, own_choice;
    gpu.gpu_render_node = true;
    own_choice.gsk_setting = "gl";
    const GraphicsFacts facts[] = {software, gpu, own_choice};
    const std::set<std::string> names = removed();
    for (const GraphicsFacts& f : facts)
        for (const auto& [name, value] : choose_renderer(f).environment) EXPECT_FALSE(names.count(name)) << name;
    // Checked by name as well, because the loop covers only variables that these three sets of
    // facts produce.
    EXPECT_FALSE(names.count(kGskRendererVariable));
}

}  // namespace
}  // namespace vantoro
