#pragma once
// Every permission a grant could name, per command group. Data only: dispatch consults
// the permission table, never this.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantoro {

struct Permission {
    std::string identifier;  // "allow-start-dragging"
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;  // in the catalogue's order
};

struct PermissionGroup {
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission> permissions;
    std::map<std::string, PermissionSet> sets;
};

struct PermissionCatalogue {
    std::map<std::string, PermissionGroup> groups;  // "core", "core:app", ...
};

PermissionCatalogue build_permission_catalogue();

}  // namespace vantoro
