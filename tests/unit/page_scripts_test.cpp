/*
 * Checks that the startup scripts built for a webview carry its label, the transport script and a
 * pattern record, searching the whole list because their order is not pinned here.
 */
#include "shell/webview/page_scripts.h"

#include <gtest/gtest.h>

#include "shell/app/context.h"

namespace vantoro {
namespace {

bool any_contains(const std::vector<std::string>& scripts, std::string_view text) {
    for (const std::string& s : scripts)
        if (s.find(text) != std::string::npos) return true;
    return false;
}

TEST(PageScripts, an_unset_pattern_is_the_brownfield_record_and_the_labels_reach_the_page) {
    auto built = build_context(AssetTable{});
    ASSERT_TRUE(built.ok()) << built.error().message;
    Context context = std::move(*built);
    // Clearing the pattern after the build forces the fallback, whatever build_context put there.
    context.pattern.clear();
    const Shell shell{context, "key", "/*transport*/", nullptr, nullptr};
    const auto scripts = page_startup_scripts(shell, "main", "view-label");
    EXPECT_TRUE(any_contains(scripts, R"({"pattern":"brownfield"})"));
    EXPECT_TRUE(any_contains(scripts, "view-label"));
    EXPECT_TRUE(any_contains(scripts, "/*transport*/"));
}

}  // namespace
}  // namespace vantoro
