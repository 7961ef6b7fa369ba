#include "shell/engine_environment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/renderer_choice.h"

namespace vantoro {
namespace {

std::set<std::string> removed() {
    std::set<std::string> names;
    for (const char* name : page_exposing_engine_variables()) names.insert(name);
    return names;
}

TEST(EngineEnvironment, the_inspector_servers_are_removed) {
    EXPECT_EQ(removed(), (std::set<std::string>{"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"}));
}

TEST(EngineEnvironment, nothing_the_shell_sets_itself_is_removed) {
    const GraphicsFacts facts[] = {{false, std::nullopt}, {true, std::nullopt}, {false, "1"}};
    const std::set<std::string> names = removed();
    for (const GraphicsFacts& f : facts)
        for (const auto& [name, value] : renderer_environment(f)) EXPECT_FALSE(names.count(name)) << name;
    EXPECT_FALSE(names.count(kDmabufRendererVariable));
}

}  // namespace
}  // namespace vantoro
