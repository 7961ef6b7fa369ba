/*
 * Checks glob matching and how a command's grants are resolved from the allowed and denied
 * entries. An allowed entry counts when both its origin context and one of its label lists match,
 * and a matching denial overrides the grants.
 */
#include "bridge/permission_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantoro {
namespace {

TEST(PermissionTable, globs) {
    struct Row {
        const char* pattern;
        const char* text;
        bool match;
    };
    // A pattern must cover the whole text, so "main" does not match "mains"; a star may also stand
    // for nothing.
    for (const Row& r : std::vector<Row>{{"*", "", true},
                                         {"main", "main", true},
                                         {"main", "mains", false},
                                         {"m?in", "main", true},
                                         {"*-panel", "left-panel", true},
                                         {"*-panel", "left-panels", false},
                                         {"a*b*c", "axxbyyc", true},
                                         {"a*b*c", "axxbyy", false},
                                         {"https://*.test/*", "https://a.test/x", true}})
        EXPECT_EQ(glob_match(r.pattern, r.text), r.match) << r.pattern << " " << r.text;
}

TEST(PermissionTable, entries_match_origin_and_labels) {
    PermissionTable t;
    const RequestOrigin local{true, parse_url("vantoro://localhost/").value()};
    const RequestOrigin remote{false, parse_url("https://app.vantoro.tech/x").value()};
    EXPECT_TRUE(resolve_grant(t, "c", local, "main", "main").empty());  // the shipped, empty table

    // Local context, first label list "main", second list empty. It matches on the first label
    // alone, so ("main", "other") is granted and ("other", "other") is not.
    t.allowed["c"].push_back({{true, ""}, {"main"}, {}, std::nullopt});
    EXPECT_EQ(resolve_grant(t, "c", local, "main", "other").size(), 1u);
    EXPECT_TRUE(resolve_grant(t, "c", local, "other", "other").empty());
    EXPECT_TRUE(resolve_grant(t, "c", remote, "main", "main").empty());  // local context, remote origin
    // The mirror case: a remote URL pattern and only the second list, where "m*" matches "main"
    // although the first label is "w".
    t.allowed["c"].push_back({{false, "https://app.vantoro.tech/*"}, {}, {"m*"}, 3});
    EXPECT_EQ(resolve_grant(t, "c", remote, "w", "main").size(), 1u);
    // With both label lists empty, this denial applies by origin alone.
    t.denied["c"].push_back({{true, ""}, {}, {}, std::nullopt});
    EXPECT_TRUE(resolve_grant(t, "c", local, "main", "main").empty());  // denied for local
    EXPECT_EQ(resolve_grant(t, "c", remote, "w", "main").size(), 1u);    // the denial is local only
}

}  // namespace
}  // namespace vantoro
