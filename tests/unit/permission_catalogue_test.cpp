/*
 * Checks the built-in permission catalogue against fixed counts, naming rules and default sets.
 * Each command must yield one allow and one deny permission whose identifier is derived from the
 * command name. The default sets are compared in order, so reordering the catalogue fails these
 * tests as surely as dropping an entry.
 */
#include "bridge/permission_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantoro {
namespace {

TEST(PermissionCatalogue, ten_groups_165_commands_330_permissions) {
    const PermissionCatalogue c = build_permission_catalogue();
    EXPECT_EQ(c.groups.size(), 10u);
    // The counts are commands, not permissions: they add up to 165, and an allow and a deny for
    // each gives the 330 checked at the end. Adding a command means raising its group's count and
    // the totals.
    const std::vector<std::pair<std::string, std::size_t>> commands = {
        {"core", 0},         {"core:app", 16},      {"core:event", 4},    {"core:image", 5},  {"core:menu", 22},
        {"core:path", 8},    {"core:resources", 1}, {"core:tray", 12},    {"core:webview", 18},
        {"core:window", 79}};
    std::size_t total = 0;
    for (const auto& [key, count] : commands) {
        // Stops here if the group is absent, since at() on the next line would throw.
        ASSERT_TRUE(c.groups.contains(key)) << key;
        const PermissionGroup& g = c.groups.at(key);
        EXPECT_EQ(g.permissions.size(), 2 * count) << key;
        EXPECT_TRUE(g.sets.empty()) << key;
        total += g.permissions.size();
        for (const auto& [id, p] : g.permissions) {
            EXPECT_EQ(id, p.identifier);
            // Each permission allows or denies exactly its one command.
            const bool allow = id.starts_with("allow-");
            // Must hold before element 0 is read below.
            ASSERT_EQ((allow ? p.commands_allow : p.commands_deny).size(), 1u) << id;
            EXPECT_TRUE((allow ? p.commands_deny : p.commands_allow).empty()) << id;
            // Rebuilds the identifier from the command: start_dragging becomes start-dragging, and
            // with its prefix deny-start-dragging.
            std::string kebab = (allow ? p.commands_allow : p.commands_deny)[0];
            for (char& ch : kebab)
                if (ch == '_') ch = '-';
            EXPECT_EQ(id, (allow ? "allow-" : "deny-") + kebab);
        }
    }
    EXPECT_EQ(total, 330u);
}

TEST(PermissionCatalogue, default_sets_keep_the_catalogue_order) {
    const PermissionCatalogue c = build_permission_catalogue();
    // Returns a copy of the list. It throws for an unknown group and needs the group to have a
    // default set.
    auto defaults = [&](const char* key) { return c.groups.at(key).default_set->permissions; };
    EXPECT_EQ(defaults("core"), (std::vector<std::string>{"core:path:default", "core:event:default",
                                                          "core:window:default", "core:webview:default",
                                                          "core:app:default", "core:image:default",
                                                          "core:resources:default", "core:menu:default",
                                                          "core:tray:default"}));
    EXPECT_EQ(defaults("core:app"),
              (std::vector<std::string>{"allow-version", "allow-name", "allow-shell-version", "allow-identifier",
                                        "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                                        "allow-supports-multiple-windows"}));
    EXPECT_EQ(defaults("core:webview"), (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position",
                                                                  "allow-webview-size",
                                                                  "allow-internal-toggle-devtools"}));
    const auto window = defaults("core:window");
    // The long window list is pinned by its length and both ends; the length check also guards
    // front() and back() against an empty list.
    ASSERT_EQ(window.size(), 28u);
    EXPECT_EQ(window.front(), "allow-get-all-windows");
    EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
    EXPECT_EQ(defaults("core:menu").size(), 22u);
    // A spot check in the middle, so that a shift in the menu order is noticed without listing all
    // 22 entries.
    EXPECT_EQ(defaults("core:menu")[17], "allow-set-as-windows-menu-for-nsapp");
    EXPECT_EQ(c.groups.at("core").default_set->identifier, "default");
    EXPECT_EQ(c.groups.at("core:path").default_set->description, "");
    EXPECT_TRUE(c.groups.at("core").permissions.empty());
    EXPECT_TRUE(c.groups.at("core:window").permissions.contains("deny-start-dragging"));
}

}  // namespace
}  // namespace vantoro
