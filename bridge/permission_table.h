#pragma once
// Resolved grants of the page bridge: which commands a page may call, from which origin,
// in which window and web view. Built once; empty in this application.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/url.h"

namespace vantoro {

// Where a request came from, as dispatch classified it.
struct RequestOrigin {
    bool local = false;
    Url url;
};

// Which origins an entry applies to: local pages, or remote ones matching a URL pattern.
struct OriginContext {
    bool local = true;
    std::string url_pattern;  // remote only; '*' matches any run of characters
};

struct PermissionEntry {
    OriginContext origin;
    std::vector<std::string> windows;   // label globs
    std::vector<std::string> webviews;  // label globs
    std::optional<std::uint64_t> scope_id;
};

struct ScopePair {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct PermissionTable {
    std::map<std::string, std::vector<PermissionEntry>> allowed;  // by full command string
    std::map<std::string, std::vector<PermissionEntry>> denied;
    std::map<std::uint64_t, ScopePair> scopes;
    std::map<std::string, ScopePair> global_scopes;  // by group name
    bool has_app_permissions = false;
};

// Glob over a label: '*' any run, '?' one character.
bool glob_match(std::string_view pattern, std::string_view text);
bool origin_matches(const OriginContext& context, const RequestOrigin& origin);

// The allowed entries that grant command to this origin, window and web view; empty when
// there is no grant (a matching denial wins over every grant).
std::vector<const PermissionEntry*> resolve_grant(const PermissionTable& table, const std::string& command,
                                                  const RequestOrigin& origin, std::string_view window_label,
                                                  std::string_view webview_label);

}  // namespace vantoro
