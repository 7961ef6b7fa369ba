/*
 * Checks the limits on incoming JSON: a depth scan over the raw text, a parser that refuses what
 * is too deep, and a size check. The scan only counts brackets outside strings and does not judge
 * whether the text is valid JSON.
 */
#include "bridge/input_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantoro {
namespace {

// Depth 2 gives [[]]. The brackets balance, so depth is the only reason for the parser to refuse
// the text.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonDepth, counts_arrays_and_objects_outside_strings) {
    struct Row {
        std::string text;
        std::size_t max;
        bool within;
    };
    // The maximum is inclusive. The nested row opens an object, an array, an object and an array,
    // so it fits 4 but not 3.
    const std::vector<Row> rows = {
        {"", 0, true},
        {"1", 0, true},
        {"[]", 0, false},
        {"[]", 1, true},
        {R"({"a":[{"b":[]}]})", 4, true},
        {R"({"a":[{"b":[]}]})", 3, false},
        {R"(["[[[[", "{{{{"])", 1, true},         // brackets inside strings do not count
        {R"(["\"[[[["])", 1, true},                // nor after an escaped quote
        {R"(["\\", [[]]])", 3, true},              // an escaped backslash ends the escape
        {R"(["\\", [[]]])", 2, false},
        {"[][][][][][]", 1, true},                 // siblings, not depth
        {"]]]][[", 2, true},                       // stray closers never lower the count below zero
        {"]]]][[[", 2, false},
        {nested(kMaxJsonDepth), kMaxJsonDepth, true},
        {nested(kMaxJsonDepth + 1), kMaxJsonDepth, false},
        {std::string(10 << 20, '['), kMaxJsonDepth, false},  // what once cost a gigabyte
    };
    for (const Row& row : rows)
        EXPECT_EQ(json_depth_within(row.text, row.max), row.within) << row.text.substr(0, 40) << " / " << row.max;
}

TEST(BoundedJson, parses_up_to_the_depth_cap_and_refuses_past_it) {
    EXPECT_TRUE(parse_bounded_json(nested(kMaxJsonDepth)).ok());
    const Result<nlohmann::json> deep = parse_bounded_json(nested(kMaxJsonDepth + 1));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().message, "JSON nested deeper than 128 levels");
    // Shallow but malformed text is within the depth limit and fails in the parser, whose message
    // comes back as an error result.
    const Result<nlohmann::json> bad = parse_bounded_json("{oops");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find("parse error"), std::string::npos);
    EXPECT_TRUE(request_size_fits(kMaxRequestBytes));
    EXPECT_FALSE(request_size_fits(kMaxRequestBytes + 1));
}

}  // namespace
}  // namespace vantoro
