// The page bridge in a real engine: the start-up scripts, both endpoints and their
// refusals, from a remote page (loopback HTTP) and from the local offline page.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bridge/events.h"
#include "bridge/page_scripts.h"
#include "tests/engine/harness.h"

namespace vantoro::test {
namespace {

const char* kLocalPage = "vantoro://localhost/";
// Compared in full wherever it is used, both as a rejected promise's reason and, dumped as JSON,
// as the body of a raw ipc answer. A change of wording in the shell must be made here too.
const char* kPrintRefusal = "Command plugin:webview|print not allowed by ACL";

EngineOptions at(const std::string& url) {
    EngineOptions options;
    options.start_url = url;
    return options;
}

// The page's view of a promise: {"ok": value} or {"err": reason}.
std::string settle(const std::string& promise) {
    // Both outcomes become a resolved value, so a refusal reaches the test as data that can be
    // compared instead of as a script that failed.
    return "return await (" + promise + ").then((v) => ({ ok: v }), (e) => ({ err: e }));";
}
// Has the same shape as settle() gives for a rejection, so refused("data not found") equals
// {"err": "data not found"}. The pair in braces becomes a JSON object because its first item is a
// string.
nlohmann::json refused(const std::string& message) { return {{"err", message}}; }

// The body runs in the shell's own process: values come back to the test through a file.
void hand_back(const std::string& path, const std::string& value) { std::ofstream(path) << value; }
// A file that was never written reads as an empty string, which the callers' check for 20
// characters then catches.
std::string take_back(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A raw ipc request from page JS, with a bound: "no answer" when none came in time.
std::string raw_ipc(const std::string& init) {
    // `init` is JavaScript source for fetch's second argument. The result takes one of three
    // forms: [status, body, Vantoro-Response header] for an answer, a string starting with
    // "failed: " for a network failure, or "no answer" after 1.5 seconds. The race keeps a request
    // that is never answered from holding up the test.
    return "const answer = fetch('ipc://localhost/plugin%3Awebview%7Cprint', " + init +
           ").then(async (r) => [r.status, await r.text(), r.headers.get('Vantoro-Response')], (e) => 'failed: ' + e);"
           "return await Promise.race([answer, new Promise((r) => setTimeout(() => r('no answer'), 1500))]);";
}

// Leaves out the invoke key, so that each request can add the right one, a wrong one or none.
const std::string kCallHeaders =
    "'Content-Type': 'application/json', 'Vantoro-Callback': '1', 'Vantoro-Error': '2'";

// What every page gets and is refused, local or remote.
void expect_common_bridge(Engine& e) {
    EXPECT_EQ(e.js("return window.__VANTORO__"), true);
    EXPECT_EQ(e.js("return window.__VANTORO_BRIDGE__.metadata"),
              nlohmann::json::parse(R"({"currentWindow":{"label":"main"},"currentWebview":{"label":"main"}})"));
    // These are the POSIX separators, so the expectation holds for a shell built for such a
    // platform.
    EXPECT_EQ(e.js("return window.__VANTORO_BRIDGE__.plugins.path"),
              nlohmann::json::parse(R"({"sep":"/","delimiter":":"})"));
    // The page cannot replace what the scripts define.
    EXPECT_EQ(e.js("const d = Object.getOwnPropertyDescriptor(window, '__VANTORO_BRIDGE__');"
                   "window.__VANTORO_BRIDGE__ = null; window.ipc = null;"
                   "return [d.writable, d.enumerable, d.configurable, typeof window.__VANTORO_BRIDGE__,"
                   " typeof window.ipc.postMessage, Object.isFrozen(window.ipc)]"),
              nlohmann::json::parse(R"([false,false,false,"object","function",true])"));
    // The bridge takes over print and sends it as a command, so the call gives a promise that can
    // be refused, where a browser's own print gives undefined.
    EXPECT_EQ(e.js(settle("window.print()")), refused(kPrintRefusal));
    // This command gets past the access check and fails on its own arguments. Without the header
    // it stops at once; with an id, as in the next call, it goes on to look for the data and finds
    // none under 42.
    EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('plugin:channel|fetch')")),
              refused("missing channel id header"));
    EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('plugin:channel|fetch', {}, "
                          "{ headers: { 'Vantoro-Channel-Id': '42' } })")),
              refused("data not found"));
    // The caller's headers cannot replace the call's own, whatever their case.
    EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('plugin:channel|fetch', {}, { headers: new Headers("
                          "[['CONTENT-TYPE', 'bogus'], ['vantoro-ERROR', '1'], ['Vantoro-Channel-Id', '42']]) })")),
              refused("data not found"));
    // Refused by the access list even for the local page, unlike my_command, whose message depends
    // on where the page comes from.
    EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('plugin:app|shell_version')")),
              refused("Command plugin:app|shell_version not allowed by ACL"));
}

TEST(BridgeEngine, remote_page_gets_the_bridge_and_only_refusals) {
    HttpServer server;
    // The frame comes from the same server, hence the same origin, so the page may look into its
    // window and see which globals are there.
    server.html("/", "<!doctype html><title>remote</title><iframe src='/frame'></iframe>");
    server.html("/frame", "<!doctype html><p>frame</p>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        expect_common_bridge(e);
        // The access list stops the command before any handler is asked; the local page gets a
        // different message for the same command.
        EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('my_command', { a: 1 })")),
                  refused("Command my_command not allowed by ACL"));
        // The frame may have finished loading before this script starts, and its load event would
        // then never come again. So the script waits only if the frame's document is not complete.
        // Three times "undefined" means that the start-up scripts ran in the top frame alone.
        EXPECT_EQ(e.js("const f = document.querySelector('iframe');"
                       "if (!f.contentDocument || f.contentDocument.readyState !== 'complete')"
                       "  await new Promise((r) => f.addEventListener('load', r));"
                       "return [typeof f.contentWindow.__VANTORO_BRIDGE__, typeof f.contentWindow.ipc,"
                       " typeof f.contentWindow.__VANTORO__]"),
                  nlohmann::json::parse(R"(["undefined","undefined","undefined"])"));
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

// Starts on the embedded page, so no server is needed, and shares the common checks with the
// remote page to show that being local does not widen those answers.
TEST(BridgeEngine, local_page_reaches_the_app_handler_which_takes_nothing) {
    EngineRun run = run_engine(at(kLocalPage), [&](Engine& e) {
        expect_common_bridge(e);
        // The words "not found" in place of "not allowed by ACL" show that the call passed the
        // access check and that no handler took it.
        EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('my_command')")),
                  refused("Command my_command not found"));
        // The listener is added before the frame enters the document, so its load event cannot be
        // missed. A frame of the local origin gets no bridge either: the rule goes by frame, not
        // by address.
        EXPECT_EQ(e.js("const f = document.createElement('iframe'); f.src = 'vantoro://localhost/frame';"
                       "const loaded = new Promise((r) => f.addEventListener('load', r));"
                       "document.body.append(f); await loaded;"
                       "return [typeof f.contentWindow.__VANTORO_BRIDGE__, typeof f.contentWindow.ipc]"),
                  nlohmann::json::parse(R"(["undefined","undefined"])"));
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_FALSE(run.body_failed);
}

TEST(BridgeEngine, raw_ipc_requests_from_page_js) {
    HttpServer server;
    server.html("/", "<!doctype html><title>raw</title>");
    // The path is chosen before the engine starts, so the body and the test both know it.
    const std::string key_file = make_temp_dir() + "/key";
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        const std::string key = e.shell().invoke_key;
        // Handed back before the checks, so the key is there for the search of standard error even
        // when one of them fails.
        hand_back(key_file, key);
        // The method is judged before the headers: this request has no key, yet the answer is
        // about the method.
        EXPECT_EQ(e.js(raw_ipc("{ method: 'GET' }")),
                  nlohmann::json::parse(R"([405,"only POST and OPTIONS are allowed",null])"));
        // A browser sends OPTIONS by itself ahead of a cross-origin POST with custom headers, and
        // that preflight names the headers without their values. It must therefore succeed without
        // a key, or no page could make the real call.
        EXPECT_EQ(e.js(raw_ipc("{ method: 'OPTIONS' }")), nlohmann::json::parse(R"([200,"",null])"));
        // A missing key gets a readable answer with status 500, while a wrong one, tried further
        // down, gets no HTTP answer at all.
        EXPECT_EQ(e.js(raw_ipc("{ method: 'POST', body: '{}', headers: { " + kCallHeaders + " } }")),
                  nlohmann::json::parse(R"([500,"missing Vantoro-Invoke-Key header",null])"));
        // With the page's own key the same call is answered, as an error of kind "error".
        EXPECT_EQ(e.js(raw_ipc("{ method: 'POST', body: '{}', headers: { " + kCallHeaders +
                               ", 'Vantoro-Invoke-Key': " + nlohmann::json(key).dump() + " } }")),
                  nlohmann::json::array({200, nlohmann::json(kPrintRefusal).dump(), "error"}));
        // A wrong key fails as an endpoint that is not there at all fails.
        const nlohmann::json unreachable =
            e.js("return await fetch('http://127.0.0.1:1/').then(() => 'answered', (e) => 'failed: ' + e)");
        // Fixes the text of the comparison value, which is taken from a port where no server is
        // expected. Without this check a wrong result on both sides, such as "answered", could
        // still compare equal. The text has the same "failed: " prefix as raw_ipc gives, so the
        // two strings can be compared directly.
        EXPECT_EQ(unreachable, "failed: TypeError: Load failed");
        EXPECT_EQ(e.js(raw_ipc("{ method: 'POST', body: '{}', headers: { " + kCallHeaders +
                               ", 'Vantoro-Invoke-Key': 'not-the-key-00000000' } }")),
                  unreachable);
    });
    EXPECT_EQ(run.exit_code, 0);
    const std::string key = take_back(key_file);
    // Checked before the searches below, because looking for an empty string succeeds at position
    // 0 and would be reported as a leaked key.
    ASSERT_EQ(key.size(), 20u);
    EXPECT_NE(run.stderr_text.find("wrong invoke key"), std::string::npos);
    // The log line has to say that a key was wrong without quoting either the real key or the one
    // that was offered.
    EXPECT_EQ(run.stderr_text.find(key), std::string::npos);
    EXPECT_EQ(run.stderr_text.find("not-the-key-00000000"), std::string::npos);
}

TEST(BridgeEngine, blocked_scheme_falls_back_to_the_message_path) {
    HttpServer server;
    // Uses route() because the policy has to be sent as a response header.
    server.route("/", [](const HttpRequest&) {
        HttpResponse r;
        // With connect-src 'self' the page may fetch only from its own HTTP origin, so the engine
        // blocks a fetch to the ipc scheme before the shell sees it.
        r.headers = {{"Content-Type", "text/html"}, {"Content-Security-Policy", "connect-src 'self'"}};
        r.body = "<!doctype html><title>csp</title>";
        return r;
    });
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        // The first call finds the scheme blocked, warns once and goes by the message path.
        EXPECT_EQ(e.js("const warnings = []; const original = console.warn;"
                       "console.warn = (...args) => warnings.push(String(args[0]));"
                       "const answer = await window.__VANTORO_BRIDGE__.invoke('my_command').catch((e) => e);"
                       "console.warn = original;"
                       "return [answer, warnings.length, warnings.length && warnings[0].includes('message path')]"),
                  nlohmann::json::array({"Command my_command not allowed by ACL", 1, true}));
        // A later call works over the message path as well, and its refusal reads the same as over
        // the ipc scheme.
        EXPECT_EQ(e.js(settle("window.print()")), refused(kPrintRefusal));
        // Posted straight to the message path: a wrong key gets no answer. WebKitGTK does
        // not say which frame posted, so an unreadable message is not reported in the page
        // (it could be a subframe's): one line on standard error instead.
        EXPECT_EQ(e.js("const id = window.__VANTORO_BRIDGE__.transformCallback(() => {});"
                       "let answered = false;"
                       "const err = window.__VANTORO_BRIDGE__.transformCallback(() => { answered = true; });"
                       "window.ipc.postMessage(JSON.stringify({ cmd: 'my_command', callback: id, error: err,"
                       "  payload: {}, invokeKey: 'not-the-key-00000000' }));"
                       "await new Promise((r) => setTimeout(r, 1000)); return answered"),
                  false);
        // The text is not JSON, so it cannot be read as a call. That nothing is reported can only
        // be shown by waiting, so the script allows half a second for a late console.error before
        // it counts. The real console.error is put back before the result is returned.
        EXPECT_EQ(e.js("const seen = []; const original = console.error;"
                       "console.error = (...args) => seen.push(args);"
                       "window.ipc.postMessage('{not json');"
                       "await new Promise((r) => setTimeout(r, 500));"
                       "console.error = original;"
                       "return seen.length"),
                  0);
    });
    EXPECT_EQ(run.exit_code, 0);
    // Neither bad message had any effect in the page, so standard error is the one place where the
    // test can tell that both arrived and were turned down.
    EXPECT_NE(run.stderr_text.find("wrong invoke key"), std::string::npos);
    EXPECT_NE(run.stderr_text.find("ignored a posted message that is not a bridge call"), std::string::npos);
}

TEST(BridgeEngine, drag_region_mousedown_is_suppressed_but_buttons_are_left_alone) {
    HttpServer server;
    // The markup sets up the cases of the attribute. With 'deep', a press on a nested element
    // counts as a press on the region, except on a button. With no value, only a press on the
    // element itself counts, not one on a child. The value 'false' takes an element out of a deep
    // region around it.
    server.html("/", "<!doctype html><title>drag</title>"
                     "<div data-vantoro-drag-region='deep'><span id='text'>drag me</span>"
                     "<button id='button'>press</button></div>"
                     "<div id='shallow' data-vantoro-drag-region><span id='inner'>inner</span></div>"
                     "<div data-vantoro-drag-region='deep'><p data-vantoro-drag-region='false' id='off'>no</p></div>");
    // A suppressed press is also kept from the document listener added here, so "text" and
    // "shallow" are missing from `later` for their plain presses. The two "text" entries at its
    // end are the right-button press and the triple click, which the region leaves alone. Only the
    // left button with a click count of 1 is shown to be suppressed.
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        // dispatchEvent answers false when the default action was prevented.
        EXPECT_EQ(e.js("const later = [];"
                       "document.addEventListener('mousedown', (ev) => later.push(ev.target.id));"
                       "const down = (id, init) => document.getElementById(id).dispatchEvent(new MouseEvent("
                       "  'mousedown', Object.assign({ button: 0, detail: 1, bubbles: true, cancelable: true,"
                       "  composed: true }, init)));"
                       "return { text: down('text'), button: down('button'), inner: down('inner'),"
                       "  shallow: down('shallow'), off: down('off'), right: down('text', { button: 2 }),"
                       "  triple: down('text', { detail: 3 }), later }"),
                  nlohmann::json::parse(R"({"text":false,"button":true,"inner":true,"shallow":false,"off":true,
                                           "right":true,"triple":true,"later":["button","inner","off","text","text"]})"));
    });
    EXPECT_EQ(run.exit_code, 0);
}

TEST(BridgeEngine, invoke_key_differs_between_starts_and_stays_off_stderr) {
    HttpServer server;
    server.html("/", "<!doctype html><title>key</title>");
    // Both starts use the same file; opening it for writing empties it, so the second key replaces
    // the first.
    const std::string key_file = make_temp_dir() + "/key";
    std::string keys[2];
    // Each pass is a complete start and end of the shell. `key` is a reference into the array, so
    // what is stored through it is still there for the comparison after the loop.
    for (std::string& key : keys) {
        EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
            const std::string shell_key = e.shell().invoke_key;
            hand_back(key_file, shell_key);
            // The page holds the key (inside the transport) but never as a global.
            EXPECT_EQ(e.js("return Object.values(window.__VANTORO_BRIDGE__).some((v) => v === " +
                           nlohmann::json(shell_key).dump() + ")"),
                      false);
            // Makes a call that carries the key, so the search of standard error covers a refused
            // command and not just the start-up.
            e.js(settle("window.print()"));
        });
        EXPECT_EQ(run.exit_code, 0);
        key = take_back(key_file);
        ASSERT_EQ(key.size(), 20u);
        // Searched for in the test process after the shell has ended, so output written during
        // shutdown is covered too.
        EXPECT_EQ(run.stderr_text.find(key), std::string::npos);
    }
    EXPECT_NE(keys[0], keys[1]);
}

TEST(BridgeEngine, page_helpers_payload_encoding_and_event_path) {
    HttpServer server;
    server.html("/", "<!doctype html><title>helpers</title>");
    EngineRun run = run_engine(at(server.url("/")), [&](Engine& e) {
        // An answer for an unknown id such as 12345 only causes a warning. A callback registered
        // with `true` runs once and is then removed, so `runs` is 1 and the id is gone.
        // convertFileSrc escapes the whole name, slash included: 'a b/c' becomes a%20b%2Fc and
        // stays a single path segment.
        EXPECT_EQ(e.js("const b = window.__VANTORO_BRIDGE__;"
                       "const warnings = []; const original = console.warn;"
                       "console.warn = (...args) => warnings.push(args);"
                       "b.runCallback(12345, 'late answer');"
                       "console.warn = original;"
                       "let runs = 0; const id = b.transformCallback(() => ++runs, true);"
                       "b.runCallback(id, 1); const stillThere = b.callbacks.has(id);"
                       "return [b.convertFileSrc('a b/c'), b.convertFileSrc('plugin:x|y', 'ipc'), warnings.length,"
                       " runs, stillThere, Object.isFrozen(b.__VANTORO_PATTERN__), b.__VANTORO_PATTERN__.pattern]"),
                  nlohmann::json::parse(R"(["asset://localhost/a%20b%2Fc","ipc://localhost/plugin%3Ax%7Cy",1,1,
                                           false,true,"brownfield"])"));
        // Answers delivered together all run, in order, even after one callback throws;
        // the first error still surfaces.
        EXPECT_EQ(e.js("const b = window.__VANTORO_BRIDGE__; const seen = [];"
                       "const thrower = b.transformCallback(() => { throw new Error('first'); }, true);"
                       "const a = b.transformCallback((v) => seen.push(v), true);"
                       "const c = b.transformCallback((v) => seen.push(v), true);"
                       "let thrown = null;"
                       "try { b.runCallbacks([[thrower, 0], [a, 'x'], [c, { y: 1 }]]); } catch (e) { thrown = e.message; }"
                       "return [thrown, seen, b.callbacks.has(a) || b.callbacks.has(c)]"),
                  nlohmann::json::parse(R"(["first",["x",{"y":1}],false])"));
        // Bytes go by the raw path and are refused like anything else.
        EXPECT_EQ(e.js(settle("window.__VANTORO_BRIDGE__.invoke('my_command', new Uint8Array([1, 2, 3]))")),
                  refused("Command my_command not allowed by ACL"));

        // The encoder is used as source text and evaluated as a function in the page, which lets
        // its output be inspected without making a call.
        const std::string encoder(embedded::payload_encoder);
        // The same bytes are encoded by where they stand. Inside an object, typed arrays and
        // buffers become JSON number arrays, a Map becomes an object and __toIpc supplies the
        // value to send. At the top level, bytes or an array of numbers go out as
        // application/octet-stream. Each number is stored in one byte, so 300 arrives as 300 - 256
        // = 44.
        EXPECT_EQ(e.js("const encode = " + encoder + ";"
                       "const json = (p) => { const r = encode(p); return [r.contentType, r.data]; };"
                       "const bytes = (p) => { const r = encode(p); return [r.contentType, Array.from(new Uint8Array("
                       "  r.data.buffer || r.data))]; };"
                       "return [json({ m: new Map([['a', 1]]), u: new Uint8Array([7, 8]), b: new Uint8Array([9]).buffer,"
                       "  t: { __toIpc: () => 'converted' } }), bytes([1, 2, 300]), bytes(new Uint8Array([5])).at(0)]"),
                  nlohmann::json::parse(R"([["application/json","{\"m\":{\"a\":1},\"u\":[7,8],\"b\":[9],\"t\":\"converted\"}"],
                                           ["application/octet-stream",[1,2,44]],"application/octet-stream"])"));

        // The shell-to-page event path, run with a listener record as an answered listen
        // would store it (listen itself is refused here).
        EXPECT_EQ(e.js("window.seen = [];"
                       "window.handler = window.__VANTORO_BRIDGE__.transformCallback((ev) => window.seen.push(ev));" +
                       render_listen_script("vantoro://theme-changed", 3, 0, {{"kind", "Any"}}) +
                       "return Object.getPrototypeOf(window.__internal_unstable_listeners_object_id__)"),
                  nullptr);
        // Record 3 was stored without window.handler, so a record with id 4 is added that shares
        // its target and names that handler. The event is then sent to ids 3 and 4, and only 4
        // leaves an entry in window.seen, which also shows that the id passed on is the listener's
        // own. Being configurable, the added record can be deleted again.
        EXPECT_EQ(e.js("const record = window.__internal_unstable_listeners_object_id__['vantoro://theme-changed'][3];"
                       "Object.defineProperty(window.__internal_unstable_listeners_object_id__['vantoro://theme-changed'],"
                       "  4, { value: { target: record.target, handlerId: window.handler }, configurable: true });" +
                       render_event_emit_script("vantoro://theme-changed", "dark", {3, 4}) +
                       "return window.seen"),
                  nlohmann::json::parse(R"([{"event":"vantoro://theme-changed","payload":"dark","id":4}])"));
        // Unregistering must release the callback along with the listener record; otherwise each
        // listener that was removed would leave its function behind in the bridge's table.
        EXPECT_EQ(e.js("window.__VANTORO_EVENTS__.unregisterListener('vantoro://theme-changed', 4);"
                       "return window.__VANTORO_BRIDGE__.callbacks.has(window.handler)"),
                  false);
    });
    EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
}  // namespace vantoro::test
