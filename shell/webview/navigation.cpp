/*
 * Answers navigation and response questions with a decision and passes page-load reports to
 * observers. A download mark settles a navigation before the filter chain is asked, so hooks are
 * not consulted about marked URLs.
 */
#include "shell/webview/navigation.h"

namespace vantoro {

bool NavigationChain::allows(std::string_view url_text) const {
    auto url = parse_url(url_text);
    // Hooks take a parsed Url, so unparsable text bypasses the window filter too.
    if (!url.ok()) return true;
    if (window_filter && !window_filter(*url)) return false;
    for (const auto& hook : extension_hooks) {
        // Calling an empty std::function throws, so empty hooks are skipped and count as consent.
        if (hook && !hook(*url)) return false;
    }
    return true;
}

NavigationChain builtin_navigation_chain() { return {}; }

NavigationDecision decide_navigation_action(const NavigationChain& chain, std::string_view url_text,
                                            bool marked_as_download, bool download_handler_installed) {
    if (marked_as_download) {
        return download_handler_installed ? NavigationDecision::Download : NavigationDecision::Cancel;
    }
    return chain.allows(url_text) ? NavigationDecision::Allow : NavigationDecision::Cancel;
}

NavigationDecision decide_response(bool engine_can_show_type) {
    return engine_can_show_type ? NavigationDecision::Allow : NavigationDecision::Download;
}

void report_page_load(const std::vector<PageLoadHook>& hooks, PageLoadEvent event, std::string_view url) {
    for (const auto& hook : hooks) {
        if (hook) hook(event, url);
    }
}

}  // namespace vantoro
