/*
 * Pins the exact text json_literal returns: compact, with the slash left unescaped and a malformed
 * UTF-8 byte turned into U+FFFD.
 */
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(JsonLiteral, is_compact_and_replaces_invalid_utf8_instead_of_throwing) {
    EXPECT_EQ(json_literal(nlohmann::json{{"a", 1}, {"b", {true, nullptr}}}), R"({"a":1,"b":[true,null]})");
    EXPECT_EQ(json_literal("</script>\"\n"), R"("</script>\"\n")");
    EXPECT_EQ(json_literal(std::string("ok\xFF!")), "\"ok\xEF\xBF\xBD!\"");
    // The replacement also reaches strings nested in an array.
    EXPECT_EQ(json_literal(nlohmann::json::array({std::string("\xC3")})), "[\"\xEF\xBF\xBD\"]");
}

}  // namespace
}  // namespace vantoro
