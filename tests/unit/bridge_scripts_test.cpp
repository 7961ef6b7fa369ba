/*
 * Checks the JavaScript that is generated for a web view before its page runs. Templates have
 * their placeholders filled with quoted values, the transport script is rendered first, and its
 * text is then passed into the list of startup scripts. The tests search the generated text for
 * fragments and leftover placeholders; they don't run it.
 */
#include "bridge/scripts.h"

#include <gtest/gtest.h>

#include <string>

namespace vantoro {
namespace {

// The search resumes one character after the start of a match, so overlapping matches count too.
std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

TEST(TransportScript, all_four_insertions_filled) {
    const std::string key = "a\"b\\c'd</script>e";
    const std::string script = render_transport_script(key, "macos");
    EXPECT_EQ(script.find("__VT_"), std::string::npos);
    // The double quote and the backslash gain an escape, while the apostrophe and the closing tag
    // go through unchanged.
    EXPECT_EQ(count(script, R"("a\"b\\c'd</script>e")"), 1u);  // the key as one string literal
    EXPECT_EQ(count(script, R"("macos")"), 1u);
    EXPECT_EQ(count(script, R"("plugin:channel|fetch")"), 1u);
    EXPECT_NE(script.find("const encodePayload = function (payload)"), std::string::npos);
}

TEST(TemplateFilling, inserted_values_are_never_read_as_placeholders) {
    // Filling one name after another would turn A into B and then into x, giving x-x. B-x needs a
    // single pass over the original text.
    EXPECT_EQ(fill_template("A-B", {{"A", "B"}, {"B", "x"}}), "B-x");
    EXPECT_EQ(fill_template("__VT_X__ __VT_X__", {{"__VT_X__", "__VT_X__!"}}), "__VT_X__! __VT_X__!");
}

TEST(StartupScripts, order_and_labels) {
    const std::string transport = render_transport_script("key");
    const auto scripts = render_startup_scripts({transport, "main", "side\"view", "brownfield", false, "linux"});
    ASSERT_EQ(scripts.size(), 9u);
    EXPECT_NE(scripts[0].find("'ipc'"), std::string::npos);          // message shim
    EXPECT_NE(scripts[1].find("__VANTORO__"), std::string::npos);    // marker
    EXPECT_EQ(scripts[2], transport);
    EXPECT_NE(scripts[3].find(R"(label: "main")"), std::string::npos);
    EXPECT_NE(scripts[3].find(R"(label: "side\"view")"), std::string::npos);
    EXPECT_NE(scripts[4].find(R"({"pattern":"brownfield"})"), std::string::npos);
    EXPECT_EQ(scripts[4].find("Object.freeze(Object.prototype)"), std::string::npos);
    EXPECT_NE(scripts[5].find("'path'"), std::string::npos);
    EXPECT_NE(scripts[6].find("__VANTORO_EVENTS__"), std::string::npos);
    EXPECT_NE(scripts[7].find("data-vantoro-drag-region"), std::string::npos);
    EXPECT_NE(scripts[7].find(R"(const osName = "linux")"), std::string::npos);
    EXPECT_NE(scripts[8].find("plugin:webview|print"), std::string::npos);
    // The scripts from index 5 on are wrapped in functions that run at once, which keeps their
    // declarations out of the page's global scope.
    for (std::size_t i = 5; i < scripts.size(); ++i) {
        EXPECT_TRUE(scripts[i].starts_with("(function () { ")) << i;
        EXPECT_TRUE(scripts[i].ends_with(" })();")) << i;
    }
    for (const std::string& s : scripts) EXPECT_EQ(s.find("__VT_"), std::string::npos);
    const auto frozen = render_startup_scripts({transport, "main", "main", "brownfield", true, "linux"});
    EXPECT_NE(frozen[4].find("Object.freeze(Object.prototype);"), std::string::npos);
}

}  // namespace
}  // namespace vantoro
