// Posted messages long enough to be read from the engine piece by piece reach the shell
// exactly as one conversion would give them: no surrogate pair split at a piece edge, no
// character lost or doubled, and the text ends at the first U+0000.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

TEST(BridgeLargeMessage, long_posted_calls_arrive_unchanged) {
    HttpServer server;
    server.html("/", "<!doctype html><title>long</title>");
    EngineOptions options;
    options.start_url = server.url("/");
    EngineRun run = run_engine(options, [&](Engine& e) {
        const std::string key = nlohmann::json(e.shell().invoke_key).dump();
        // The refusal names the command, so it shows the text the shell read. The first
        // pair straddles the first piece edge ({"cmd":" is 8 code units); the whole
        // message, some 1.9 MB of UTF-8 in 1.4 million code units, stays under the cap.
        EXPECT_EQ(e.js("const B = window.__VANTORO_BRIDGE__;"
                       "const post = (cmd, tail) => new Promise((resolve) => {"
                       "  const ok = B.transformCallback(() => resolve('success'), true);"
                       "  const err = B.transformCallback((v) => resolve(v), true);"
                       "  window.ipc.postMessage(JSON.stringify({ cmd, callback: ok, error: err,"
                       "    invokeKey: " + key + " }) + tail);"
                       "});"
                       "const cmd = 'a'.repeat((1 << 20) - 9) + '\\u{1F600}' + '\\u00e9\\u20ac\\u{10348}'.repeat(90000)"
                       "  + 'z';"
                       "const results = [];"
                       "for (const tail of ['', '\\u0000 not json']) {"
                       "  const got = await post(cmd, tail), want = 'Command ' + cmd + ' not allowed by ACL';"
                       "  let i = 0; while (i < want.length && got[i] === want[i]) i++;"
                       "  results.push(i === want.length && got.length === i ? 'same' : 'differs at ' + i);"
                       "}"
                       "return results",
                       60),
                  nlohmann::json::parse(R"(["same","same"])"));
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

}  // namespace
}  // namespace vantoro::test
