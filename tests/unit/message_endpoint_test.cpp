/*
 * Checks the path of a posted text message from parsing to the script that answers it: quoting of
 * text for JavaScript, rendering of callback scripts, parsing of the message envelope, and the
 * endpoint that joins them. The lower tests feed values straight to one function and compare the
 * text. The endpoint tests go through the Endpoint fixture, which wires a dispatcher to an empty
 * permission table and records both the scripts sent to the page and the lines logged. A post can
 * therefore end in three visible ways: a script, a log line, or nothing at all.
 */
#include "bridge/message_endpoint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/command_groups.h"
#include "bridge/input_limits.h"
#include "support/utf8.h"
#include "tests/support/js_literal_reader.h"

namespace vantoro {
namespace {

using test::read_js_literal;

const std::string kKey = "0123456789abcdefghij";


TEST(SingleQuotedLiteral, hostile_text_round_trips_and_cannot_escape) {
    // The fourth group of risks here is length: the NUL entry passes its size of 8 explicitly,
    // because building a string from a plain C literal would stop at the NUL and test only "nul".
    const std::vector<std::string> hostile = {
        "",
        "'",
        "\\",
        "\\'",
        "'); alert(1); ('",
        "end\\",
        "a\nb\rc\r\n",
        "\xE2\x80\xA8 line sep \xE2\x80\xA9 para sep",
        std::string("nul\0byte", 8),
        "\t\x01\x1f\x7f",
        "</script><script>alert(1)</script>",
        "\"double\" `back` ${x}",
        "emoji \xF0\x9F\x98\x80 and \xC3\xA9",
        R"({"k":"it's \"quoted\" \\ \u2028"})",
    };
    for (const std::string& text : hostile) {
        const std::string literal = js_single_quoted_literal(text);
        // The reader hands back an optional, so a literal that cannot be read compares unequal to
        // the text and fails here, just like one that decodes to something else.
        EXPECT_EQ(read_js_literal(literal), text) << literal;
    }
}

TEST(SingleQuotedLiteral, invalid_utf8_becomes_replacement_characters) {
    // The inputs cover different kinds of bad UTF-8: a byte that cannot occur, an overlong NUL, an
    // encoded surrogate, a sequence cut short, and stray continuation bytes followed by a quote
    // that still needs escaping.
    for (const std::string text : {"\xFF", "a\xC0\x80z", "\xED\xA0\x80", "cut \xE2\x80", "\x80\x80'"}) {
        const std::string literal = js_single_quoted_literal(text);
        auto decoded = read_js_literal(literal);
        // Must be an ASSERT: the lines below dereference the optional.
        ASSERT_TRUE(decoded) << literal;
        EXPECT_TRUE(is_valid_utf8(*decoded)) << literal;
        EXPECT_NE(decoded->find("\xEF\xBF\xBD"), std::string::npos) << literal;
    }
}

TEST(RunCallbackScript, shapes_of_each_answer) {
    // 6 bytes of opening, 10,300 of filler and 5 of closing make 10,311, which is over the 10,240
    // threshold. The single quote and the backslash in the tail make the JSON.parse form depend on
    // correct escaping.
    const std::string big_object = "{\"s\":\"" + std::string(10300, 'x') + "'\\n\"}";
    // At 10,302 bytes this is over the threshold too, but it is a JSON string rather than an
    // object, and the expected row keeps it as plain text.
    const std::string big_string = "\"" + std::string(10300, 'y') + "\"";
    const std::string exact = "[" + std::string(10238, '1') + "]";  // 10,240 bytes: not over the threshold
    struct Row {
        BridgeResponse response;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {BridgeResponse::json(R"({"a":1})"), R"(window.__VANTORO_BRIDGE__.runCallbacks([[1,{"a":1}]]))"},
        {BridgeResponse::json(big_string), "window.__VANTORO_BRIDGE__.runCallbacks([[1," + big_string + "]])"},
        {BridgeResponse::json(exact), "window.__VANTORO_BRIDGE__.runCallbacks([[1," + exact + "]])"},
        {BridgeResponse::json(big_object),
         "window.__VANTORO_BRIDGE__.runCallbacks([[1,JSON.parse(" + js_single_quoted_literal(big_object) + ")]])"},
        {BridgeResponse::bytes(std::string("\0\x7f\xff", 3)), "window.__VANTORO_BRIDGE__.runCallbacks([[1,[0,127,255]]])"},
        {BridgeResponse::bytes(""), "window.__VANTORO_BRIDGE__.runCallbacks([[1,[]]])"},
        {BridgeResponse::refusal("Command x not found"),
         R"(window.__VANTORO_BRIDGE__.runCallbacks([[2,"Command x not found"]]))"},
    };
    // Callback id 1 receives successes and id 2 receives refusals, so the first number in each
    // expected script shows which way the answer went.
    for (const Row& row : rows) EXPECT_EQ(render_run_callback(row.response, 1, 2), row.expected);
    // A literal too long for the engine stays plain JSON text.
    EXPECT_EQ(render_run_callback(BridgeResponse::json(big_object), 1, 2, 100),
              "window.__VANTORO_BRIDGE__.runCallbacks([[1," + big_object + "]])");
}

TEST(PostedMessage, parse_rows) {
    struct Row {
        std::string text;
        std::string error;  // empty: parses
    };
    // The depth rows count the envelope object as a level: 128 nested arrays inside it make 129
    // and are refused, while 127 make exactly 128 and parse. In the length row the payload alone
    // fills the cap, so the envelope around it pushes the text over.
    const std::vector<Row> rows = {
        {R"({"cmd":"c","callback":1,"error":2,"payload":{},"invokeKey":"k"})", ""},
        {R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"A":"b"},"customProtocolIpcBlocked":true},"invokeKey":"k"})", ""},
        {R"({"cmd":"c","callback":1,"error":2,"options":null,"invokeKey":"k"})", ""},
        {"not json", "parse error"},
        {"[1]", "the message must be a JSON object"},
        {R"({"callback":1,"error":2,"invokeKey":"k"})", "missing field cmd"},
        {R"({"cmd":5,"callback":1,"error":2,"invokeKey":"k"})", "field cmd must be a string"},
        {R"({"cmd":"c","callback":-1,"error":2,"invokeKey":"k"})", "field callback must be an unsigned 32-bit number"},
        {R"({"cmd":"c","callback":1,"error":4294967296,"invokeKey":"k"})", "field error must be an unsigned 32-bit number"},
        {R"({"cmd":"c","callback":1,"invokeKey":"k"})", "missing field error"},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"A":1}},"invokeKey":"k"})", "header A must be a string"},
        {R"({"cmd":"c","callback":1,"error":2,"options":{"customProtocolIpcBlocked":"yes"},"invokeKey":"k"})",
         "field options.customProtocolIpcBlocked must be a boolean"},
        {R"({"cmd":"c","callback":1,"error":2})", "missing field invokeKey"},
        // The caps: the whole text at most kMaxRequestBytes, nesting at most kMaxJsonDepth.
        {R"({"cmd":"c","callback":1,"error":2,"invokeKey":"k","payload":")" + std::string(kMaxRequestBytes, 'x') +
             R"("})",
         "the message is longer than 2097152 bytes"},
        {R"({"cmd":"c","callback":1,"error":2,"invokeKey":"k","payload":)" + std::string(kMaxJsonDepth, '[') +
             std::string(kMaxJsonDepth, ']') + "}",
         "JSON nested deeper than 128 levels"},
        {R"({"cmd":"c","callback":1,"error":2,"invokeKey":"k","payload":)" + std::string(kMaxJsonDepth - 1, '[') +
             std::string(kMaxJsonDepth - 1, ']') + "}",
         ""},
    };
    for (const Row& row : rows) {
        Result<PostedMessage> m = parse_posted_message(row.text);
        if (row.error.empty()) {
            EXPECT_TRUE(m.ok()) << row.text << ": " << m.error().message;
        } else {
            // Stops the test before the next line reads an error from a result that holds a
            // message.
            ASSERT_FALSE(m.ok()) << row.text;
            // A substring is enough, so the rows need not repeat the JSON library's full wording
            // after "parse error".
            EXPECT_NE(m.error().message.find(row.error), std::string::npos) << m.error().message;
        }
    }
    // Row 1 is the one with options filled in; keep it at that index. Its header is sent as "A"
    // and looked up as "a", which pins case-insensitive names.
    Result<PostedMessage> full = parse_posted_message(rows[1].text);
    EXPECT_EQ(*full->headers.find("a"), "b");
    EXPECT_TRUE(full->custom_protocol_ipc_blocked);
    EXPECT_EQ(full->callback, 1u);
    EXPECT_EQ(full->error, 2u);
}

// Members are built in declaration order, so the table and the log exist before the dispatcher
// that is given them. The logging lambda holds this object's address, so an Endpoint must stay
// where it was created; a copy would log into the original.
struct Endpoint {
    PermissionTable table;
    ChannelStore channels;
    std::vector<std::string> log;
    Dispatcher dispatcher{kKey, table, "vantoro", "localhost", [this](std::string_view l) { log.emplace_back(l); }};
    Endpoint() { register_builtin_groups(dispatcher, channels); }
    // Collects the scripts one post produces. The callback writes to a local vector by reference,
    // so this relies on every answer arriving before handle_posted_message returns.
    std::vector<std::string> post(const std::string& text, const std::string& frame = "https://app.vantoro.tech/",
                                  PostingFrame from = PostingFrame::Main) {
        std::vector<std::string> scripts;
        handle_posted_message(
            text, frame, {"main", "main"}, dispatcher, [&](PageAnswer s) { scripts.push_back(std::move(s).render()); }, from);
        return scripts;
    }
};

// Uses callback id 10 and error id 11, so a refusal shows up as a script that starts its pair with
// 11.
std::string message(const std::string& cmd, const std::string& key) {
    return nlohmann::json{{"cmd", cmd}, {"callback", 10}, {"error", 11}, {"payload", nullptr},
                          {"options", {{"customProtocolIpcBlocked", true}}}, {"invokeKey", key}}
        .dump();
}

TEST(MessageEndpoint, answers_refusals_and_silences) {
    Endpoint e;
    // The table grants nothing, so a built-in command posted from a remote https page is refused
    // by the permission check.
    EXPECT_EQ(e.post(message("plugin:webview|print", kKey)),
              std::vector<std::string>{
                  R"(window.__VANTORO_BRIDGE__.runCallbacks([[11,"Command plugin:webview|print not allowed by ACL"]]))"});
    // Posted from the app's own scheme, the unregistered command gets as far as the handler lookup
    // and fails there instead.
    EXPECT_EQ(e.post(message("greet", kKey), "vantoro://localhost/index.html"),
              std::vector<std::string>{R"(window.__VANTORO_BRIDGE__.runCallbacks([[11,"Command greet not found"]]))"});
    // A wrong key gives the page no answer, not even a refusal; the only trace is the log line
    // counted next.
    EXPECT_TRUE(e.post(message("greet", "wrong")).empty());
    EXPECT_EQ(e.log.size(), 1u);
    EXPECT_TRUE(e.post(message("greet", kKey), "not a url").empty());  // dropped

    const std::vector<std::string> bad = e.post("{\"cmd\":");
    ASSERT_EQ(bad.size(), 1u);
    ASSERT_TRUE(bad[0].starts_with("console.error(\""));
    // Cuts out the argument: console.error( is 14 characters, and 15 fewer than the full size also
    // drops the closing parenthesis. What remains, quotes included, must parse as a JSON string.
    const std::string argument = bad[0].substr(14, bad[0].size() - 15);
    EXPECT_NE(nlohmann::json::parse(argument).get<std::string>().find("parse error"), std::string::npos);
}

// Only the main frame's posts are answered, and only the main frame hears that its post
// could not be read: a subframe's text never becomes a script in the top page.
TEST(MessageEndpoint, what_each_posting_frame_gets) {
    struct Row {
        const char* name;
        PostingFrame frame;
        bool call_answered;
        bool unreadable_reported_in_page;
    };
    const std::vector<Row> rows = {
        {"main", PostingFrame::Main, true, true},
        {"subframe", PostingFrame::Subframe, false, false},
        {"unnamed", PostingFrame::Unknown, true, false},
    };
    for (const Row& row : rows) {
        // A fresh endpoint for each row, so the log count at the end belongs to that frame kind
        // alone.
        Endpoint e;
        const auto frame = "https://app.vantoro.tech/";
        EXPECT_EQ(e.post(message("plugin:webview|print", kKey), frame, row.frame).size(), row.call_answered ? 1u : 0u)
            << row.name;
        EXPECT_EQ(e.post("{oops", frame, row.frame).size(), row.unreadable_reported_in_page ? 1u : 0u) << row.name;
        // One byte over the cap, and reported to the same frames as broken JSON.
        EXPECT_EQ(e.post(std::string(kMaxRequestBytes + 1, ' '), frame, row.frame).size(),
                  row.unreadable_reported_in_page ? 1u : 0u)
            << row.name;
        EXPECT_TRUE(e.post(message("plugin:webview|print", "wrong"), frame, row.frame).empty()) << row.name;
        // The subframe's wrong key is not even logged, which shows that its post is dropped before
        // the key is checked.
        EXPECT_EQ(e.log.size(), row.frame == PostingFrame::Subframe ? 0u : 1u) << row.name;
    }
    EXPECT_FALSE(accept_post(PostingFrame::Subframe));
}

TEST(MessageEndpoint, a_message_too_long_to_read_is_reported_like_a_parse_error) {
    const ParsedPostedCall refused = posted_message_too_long();
    // The parsed call is a variant; its string alternative holds a ready script for the page, here
    // a console error.
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused), render_console_error("the message is longer than 2097152 bytes"));
    // The cap is inclusive: exactly 2,097,152 bytes may still fit, one more may not.
    EXPECT_TRUE(posted_message_may_fit(kMaxRequestBytes));
    EXPECT_FALSE(posted_message_may_fit(kMaxRequestBytes + 1));
}

}  // namespace
}  // namespace vantoro
