/*
 * Decides whether a page may call a command by matching globs against its origin and labels.
 * resolve_grant goes through the denied entries first, then collects the allowed ones that pass
 * origin_matches and have a label glob that fits. The result points into the table, so the table
 * must outlive it and keep its entries in place.
 */
#include "bridge/permission_table.h"

namespace vantoro {

bool glob_match(std::string_view pattern, std::string_view text) {
    // Iterative matcher with one backtrack point: linear enough for labels and URLs.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // A mismatch goes back to the last star and lets it take one more character. With a*c
            // on abcc the star takes nothing, then b, then bc, and the match succeeds.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool origin_matches(const OriginContext& context, const RequestOrigin& origin) {
    if (context.local) return origin.local;
    // The pattern must cover the whole href, so one meant for everything below a path has to end
    // in a star.
    return !origin.local && glob_match(context.url_pattern, origin.url.href());
}

std::vector<const PermissionEntry*> resolve_grant(const PermissionTable& table, const std::string& command,
                                                  const RequestOrigin& origin, std::string_view window_label,
                                                  std::string_view webview_label) {
    if (auto denied = table.denied.find(command); denied != table.denied.end()) {
        // A denial goes by command and origin alone; the entry's window and web view globs are not
        // consulted.
        for (const PermissionEntry& entry : denied->second)
            if (origin_matches(entry.origin, origin)) return {};
    }
    std::vector<const PermissionEntry*> kept;
    auto allowed = table.allowed.find(command);
    if (allowed == table.allowed.end()) return kept;
    auto any_match = [](const std::vector<std::string>& globs, std::string_view label) {
        for (const std::string& glob : globs)
            if (glob_match(glob, label)) return true;
        return false;
    };
    for (const PermissionEntry& entry : allowed->second) {
        if (!origin_matches(entry.origin, origin)) continue;
        // Either label is enough. An entry with both lists empty grants nothing.
        if (any_match(entry.webviews, webview_label) || any_match(entry.windows, window_label)) kept.push_back(&entry);
    }
    return kept;
}

}  // namespace vantoro
