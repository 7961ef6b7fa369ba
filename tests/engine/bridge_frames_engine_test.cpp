// Which frame and which document the bridge answers: a cross-origin frame that posts or
// fetches gets nothing delivered to the top page, and an answer for a document that has
// gone never runs in the next one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/bridge.h"
#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

using nlohmann::json;

EngineOptions at(const std::string& url) {
    EngineOptions options;
    options.start_url = url;
    return options;
}

// What the top page's console shows while `seconds` pass.
const char* kWatchConsole =
    "window.seen = [];"
    "for (const level of ['log', 'warn', 'error']) {"
    "  const original = console[level];"
    "  console[level] = (...args) => { seen.push(level + ': ' + String(args[0])); original.apply(console, args); };"
    "}";

TEST(BridgeFrames, a_cross_origin_frame_that_posts_gets_nothing_delivered) {
    HttpServer top, ad;
    // The frame has no bridge scripts, but the engine's message handler is in every frame.
    ad.html("/frame",
            "<!doctype html><script>"
            "const handler = window.webkit.messageHandlers.ipc;"
            "handler.postMessage('{not json');"
            "handler.postMessage('x'.repeat(3 << 20));"
            "handler.postMessage(JSON.stringify({ cmd: 'plugin:webview|print', callback: 1, error: 2,"
            "  payload: {}, invokeKey: 'guessed-key-00000000' }));"
            "const call = fetch('ipc://localhost/plugin%3Awebview%7Cprint', { method: 'POST', body: '{}',"
            "  headers: { 'Content-Type': 'application/json', 'Vantoro-Callback': '1', 'Vantoro-Error': '2',"
            "    'Vantoro-Invoke-Key': 'guessed-key-00000000' } });"
            "call.then(() => parent.postMessage('answered', '*'), (e) => parent.postMessage('failed: ' + e, '*'));"
            "</script>");
    top.html("/", "<!doctype html><title>top</title>");
    EngineRun run = run_engine(at(top.url("/")), [&](Engine& e) {
        e.js(kWatchConsole);
        EXPECT_EQ(e.js("const frame = document.createElement('iframe');"
                       "const fetched = new Promise((r) => addEventListener('message', (m) => r(m.data)));"
                       "frame.src = " + json(ad.url("/frame")).dump() + ";"
                       "document.body.append(frame);"
                       "return await fetched"),
                  "failed: TypeError: Load failed");
        e.spin(1.0);  // time for anything the shell would send
        EXPECT_EQ(e.js("return seen"), json::array());
        // The top page's own calls are still answered.
        EXPECT_EQ(e.js("return await window.__VANTORO_BRIDGE__.invoke('my_command').catch((e) => e)"),
                  "Command my_command not allowed by ACL");
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

// A command answered late, after its page has navigated elsewhere: the next document (of
// another origin here) must not run the answer.
TEST(BridgeFrames, an_answer_for_a_document_that_has_gone_is_dropped) {
    HttpServer next;
    next.html("/", "<!doctype html><title>next</title>");
    EngineRun run = run_engine(at("vantoro://localhost/"), [&](Engine& e) {
        struct Held {
            BridgeResponder responder;
            int calls = 0;
        };
        auto held = std::make_shared<Held>();
        // The offline page's application commands reach the app handler; this one answers later.
        e.shell().bridge->dispatcher().set_app_handler([held](BridgeRequest&, BridgeResponder& responder) {
            held->responder = std::move(responder);
            ++held->calls;
            return true;
        });
        const std::string post =
            "const B = window.__VANTORO_BRIDGE__;"
            "window.answer = new Promise((resolve) => {"
            "  const ok = B.transformCallback((v) => resolve(v), true);"
            "  window.ipc.postMessage(JSON.stringify({ cmd: 'late', callback: ok, error: ok, payload: {},"
            "    invokeKey: " + json(e.shell().invoke_key).dump() + " }));"
            "});";
        // In the same document the late answer arrives.
        e.js(post);
        ASSERT_TRUE(e.wait_until([&] { return held->calls == 1; }, 5));
        held->responder.respond(BridgeResponse::json(R"("for the offline page")"));
        EXPECT_EQ(e.js("return await window.answer"), "for the offline page");

        // Posted, then the page goes elsewhere before the answer.
        e.js(post);
        ASSERT_TRUE(e.wait_until([&] { return held->calls == 2; }, 5));
        const int loads = e.loads_finished();
        webkit_web_view_load_uri(e.webview(), next.url("/").c_str());
        ASSERT_TRUE(e.wait_loads(loads + 1, 20));
        e.js(kWatchConsole);
        held->responder.respond(BridgeResponse::json(R"("for the offline page")"));
        e.spin(1.0);
        EXPECT_EQ(e.js("return seen"), json::array()) << "the answer ran in the next document";
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

}  // namespace
}  // namespace vantoro::test
