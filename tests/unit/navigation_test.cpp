/*
 * Checks how the webview decides on navigations and responses, and how it reports page loads. A
 * navigation's URL is parsed and passed to the window filter, then to the extension hooks in
 * order, until one refuses. Two cases skip those hooks: a URL that does not parse is allowed, and
 * a navigation marked as a download becomes one if a handler exists. The tests use recording or
 * refusing hooks to show who was asked.
 */
#include "shell/webview/navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantoro {
namespace {

TEST(Navigation, builtin_chain_allows_every_scheme_and_host) {
    const NavigationChain chain = builtin_navigation_chain();
    for (const char* url : {"https://app.vantoro.tech/optionchain/nifty?source=linux", "http://127.0.0.1:8080/x",
                            "vantoro://localhost/", "ipc://localhost/x", "about:blank", "data:text/html,hi",
                            "javascript:void(0)", "file:///etc/passwd", "blob:https://a.example/1"}) {
        // The two flags are the download mark and whether a download handler exists; with the mark
        // unset, the chain alone decides.
        EXPECT_EQ(decide_navigation_action(chain, url, false, true), NavigationDecision::Allow) << url;
    }
}

TEST(Navigation, hooks_run_in_order_and_the_first_refusal_cancels) {
    std::vector<std::string> asked;
    NavigationChain chain;
    chain.window_filter = [&](const Url&) { asked.push_back("window"); return true; };
    chain.extension_hooks = {
        [&](const Url&) { asked.push_back("a"); return true; },
        [&](const Url& u) { asked.push_back("b"); return u.hostname() != "blocked.example"; },
        [&](const Url&) { asked.push_back("c"); return true; },
    };
    EXPECT_EQ(decide_navigation_action(chain, "https://ok.example/", false, true), NavigationDecision::Allow);
    EXPECT_EQ(asked, (std::vector<std::string>{"window", "a", "b", "c"}));

    asked.clear();
    EXPECT_EQ(decide_navigation_action(chain, "https://blocked.example/", false, true), NavigationDecision::Cancel);
    // The refusal by "b" ends the walk, so "c" is missing from the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"window", "a", "b"}));

    // This filter does not record itself, so an empty list below means that no extension hook ran
    // after its refusal.
    chain.window_filter = [&](const Url&) { return false; };
    asked.clear();
    EXPECT_EQ(decide_navigation_action(chain, "https://ok.example/", false, true), NavigationDecision::Cancel);
    EXPECT_TRUE(asked.empty());
}

TEST(Navigation, a_url_that_does_not_parse_is_allowed_without_asking) {
    bool asked = false;
    NavigationChain chain;
    // The filter would refuse, so an Allow result can only mean that it was not consulted.
    chain.window_filter = [&](const Url&) { asked = true; return false; };
    for (const char* url : {"", "not a url", "http://[::1", "https://exa mple.com/"}) {
        EXPECT_EQ(decide_navigation_action(chain, url, false, true), NavigationDecision::Allow) << url;
    }
    EXPECT_FALSE(asked);
}

TEST(Navigation, download_mark_becomes_a_download_only_with_a_handler) {
    NavigationChain refusing;
    refusing.window_filter = [](const Url&) { return false; };
    // The filter refuses everything, yet the result is Download: the mark is considered before the
    // chain.
    EXPECT_EQ(decide_navigation_action(refusing, "https://a.example/f.zip", true, true), NavigationDecision::Download);
    EXPECT_EQ(decide_navigation_action(refusing, "https://a.example/f.zip", true, false), NavigationDecision::Cancel);
}

TEST(Navigation, responses_the_engine_cannot_show_are_downloaded) {
    EXPECT_EQ(decide_response(true), NavigationDecision::Allow);
    EXPECT_EQ(decide_response(false), NavigationDecision::Download);
}

TEST(Navigation, page_load_reports_reach_every_hook) {
    std::vector<std::string> seen;
    const std::vector<PageLoadHook> hooks = {
        [&](PageLoadEvent e, std::string_view url) { seen.push_back((e == PageLoadEvent::Started ? "1:" : "1f:") + std::string(url)); },
        [&](PageLoadEvent e, std::string_view url) { seen.push_back((e == PageLoadEvent::Started ? "2:" : "2f:") + std::string(url)); },
    };
    report_page_load(hooks, PageLoadEvent::Started, "https://a.example/");
    report_page_load(hooks, PageLoadEvent::Finished, "");
    // Both hooks hear the first event before either hears the second, and an empty URL is passed
    // on unchanged.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:https://a.example/", "2:https://a.example/", "1f:", "2f:"}));
}

}  // namespace
}  // namespace vantoro
