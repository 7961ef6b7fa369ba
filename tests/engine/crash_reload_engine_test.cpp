// Reloads after the web content process ends, in a real engine: at once for one crash,
// backing off for a page that crashes its process on every load.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

constexpr const char* kEndedLine = "vantoro: the web content process ended";

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(CrashReload, a_single_crash_reloads_at_once_and_says_so_once) {
    HttpServer server;
    server.html("/", "<!doctype html><script>localStorage.loads = Number(localStorage.loads || 0) + 1</script>");
    EngineOptions options;
    options.start_url = server.url("/");
    EngineRun run = run_engine(options, [&](Engine& e) {
        EXPECT_EQ(e.js("return localStorage.loads"), "1");
        ASSERT_FALSE(webkit_web_view_is_loading(e.webview()));
        // The engine reports a termination it was asked for before this returns, so a
        // reload made at once is already under way; a delayed one would not be.
        webkit_web_view_terminate_web_process(e.webview());
        EXPECT_TRUE(webkit_web_view_is_loading(e.webview()));
        EXPECT_TRUE(e.wait_loads(2, 15));
        EXPECT_EQ(e.js("return localStorage.loads"), "2");
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(count_of(run.stderr_text, kEndedLine), 1) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("(1 crash in a row)"), std::string::npos) << run.stderr_text;
}

TEST(CrashReload, a_page_that_crashes_its_process_on_every_load_reloads_a_bounded_number_of_times) {
    HttpServer server;
    // A frame whose navigation is redirected to a local file ends the content process.
    server.route("/", [](const HttpRequest&) {
        return HttpResponse{200,
                            {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"}},
                            "<!doctype html><title>crashes</title><iframe src='/away'></iframe>"};
    });
    server.route("/away", [](const HttpRequest&) {
        return HttpResponse{302, {{"Location", "file:///etc/passwd"}}, ""};
    });
    EngineOptions options;
    options.start_url = server.url("/");
    options.wait_for_load = false;  // the page may never finish loading
    EngineRun run = run_engine(options, [&](Engine& e) { e.spin(20); });
    EXPECT_EQ(run.exit_code, 0);
    // The server runs in this process: its count is read once the shell has gone. Loads
    // at the start, at once, then after waits of 1, 2, 4 and 8 s (each plus a process
    // start): 6, and the next wait of 16 s ends past the 20 s. Reloading at once each
    // time made one load for every process start, about one a second.
    const int loads = server.count("/");
    const int crashes = count_of(run.stderr_text, kEndedLine);
    std::printf("[ figures  ] %d loads and %d crash lines in 20 s\n", loads, crashes);
    EXPECT_GE(loads, 4) << "the page did not crash and reload as expected";
    EXPECT_LE(loads, 7);
    // One line per crash, some of them folded into the throttle's summary.
    EXPECT_GE(crashes, 3) << run.stderr_text;
}

}  // namespace
}  // namespace vantoro::test
