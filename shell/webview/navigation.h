#pragma once
// What the shell answers when the web view asks whether a navigation or a response may go
// ahead, and where page-load reports go.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/url.h"

namespace vantoro {

enum class NavigationDecision { Allow, Cancel, Download };

// One link of the navigation filter chain: true lets the navigation through.
using NavigationHook = std::function<bool(const Url&)>;

// The window's own filter followed by the command groups' hooks, in registration order.
struct NavigationChain {
    NavigationHook window_filter;  // empty: no filter configured
    std::vector<NavigationHook> extension_hooks;

    // A URL that does not parse is let through; otherwise the first refusal cancels.
    bool allows(std::string_view url_text) const;
};

// The chain of the main window: no window filter, and the built-in command groups'
// hooks allow every navigation, so none needs to be listed.
NavigationChain builtin_navigation_chain();

// A navigation action. `marked_as_download` is the engine's own mark (a download
// attribute, for example); it becomes a download only while a download-start handler is
// installed, otherwise it is cancelled.
NavigationDecision decide_navigation_action(const NavigationChain& chain, std::string_view url_text,
                                            bool marked_as_download, bool download_handler_installed);

// A response: shown when the engine can display its type, saved otherwise.
NavigationDecision decide_response(bool engine_can_show_type);

enum class PageLoadEvent { Started, Finished };

// Observers of page loads (the command groups' hooks); none of the built-in ones acts.
using PageLoadHook = std::function<void(PageLoadEvent, std::string_view url)>;

void report_page_load(const std::vector<PageLoadHook>& hooks, PageLoadEvent event, std::string_view url);

}  // namespace vantoro
