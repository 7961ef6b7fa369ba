/*
 * Checks the version parser from both sides: accepted texts must split into the expected numbers,
 * pre-release and build parts and print back unchanged, and malformed ones must give an error
 * whose message contains "invalid version".
 */
#include "support/semver.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(Semver, parses_valid_versions_into_their_parts) {
    struct Case {
        const char* text;
        std::uint64_t major, minor, patch;
        const char* pre;
        const char* build;
    };
    // A hyphen after the plus sign belongs to the build part, so 1.0.0+21AF26D3----117B344092BD
    // has an empty pre. The last row is 2^64 - 1, the largest value a 64-bit field holds.
    const Case cases[] = {
        {"27.2.0", 27, 2, 0, "", ""},
        {"0.0.0", 0, 0, 0, "", ""},
        {"1.0.0-alpha", 1, 0, 0, "alpha", ""},
        {"1.0.0-alpha.1", 1, 0, 0, "alpha.1", ""},
        {"1.0.0-0.3.7", 1, 0, 0, "0.3.7", ""},
        {"1.0.0-x.7.z.92", 1, 0, 0, "x.7.z.92", ""},
        {"1.0.0-x-y-z.--", 1, 0, 0, "x-y-z.--", ""},
        {"1.0.0-alpha+001", 1, 0, 0, "alpha", "001"},
        {"1.0.0+20130313144700", 1, 0, 0, "", "20130313144700"},
        {"1.0.0-beta+exp.sha.5114f85", 1, 0, 0, "beta", "exp.sha.5114f85"},
        {"1.0.0+21AF26D3----117B344092BD", 1, 0, 0, "", "21AF26D3----117B344092BD"},
        {"1.2.3-rc.1+build-7", 1, 2, 3, "rc.1", "build-7"},
        {"18446744073709551615.0.0", 18446744073709551615u, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = parse_semver(c.text);
        ASSERT_TRUE(v.ok()) << v.error().message;
        EXPECT_EQ(v->major, c.major);
        EXPECT_EQ(v->minor, c.minor);
        EXPECT_EQ(v->patch, c.patch);
        EXPECT_EQ(v->pre, c.pre);
        EXPECT_EQ(v->build, c.build);
        EXPECT_EQ(v->to_string(), c.text);
    }
}

TEST(Semver, rejects_versions_the_rules_forbid) {
    // Leading zeros are refused in the three numbers and in all-digit pre-release parts (01,
    // a.00), though a build part may have them, as 001 does above. The last text starts with 2^64,
    // one past what a field can hold.
    const char* cases[] = {
        "",        "1",          "1.2",           "1.2.3.4",        "01.2.3",     "1.02.3",
        "1.2.03",  "v1.2.3",     " 1.2.3",        "1.2.3 ",         "1.2.-3",     "1.2.3-",
        "1.2.3+",  "1.2.3-a..b", "1.2.3-01",      "1.2.3-a.00",     "1.2.3+a..b", "1.2.3-a_b",
        "1.2.3+ü", "a.b.c",      "1.2.3-alpha+b+c", "18446744073709551616.0.0",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto v = parse_semver(text);
        ASSERT_FALSE(v.ok());
        EXPECT_NE(v.error().message.find("invalid version"), std::string::npos) << v.error().message;
    }
}

}  // namespace
}  // namespace vantoro
