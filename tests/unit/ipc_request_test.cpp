/*
 * Tests the path of a page's call from raw request to answer. Parsing has two steps, first the
 * headers and then the body, and the parser tests run both on a request that is good except for
 * one thing. The endpoint tests send requests through a web view double joined to a real Bridge
 * and look at status, headers, body and whether the body was read at all. The last ones cover the
 * size cap on its own, a command that never answers, and the headers of successful answers.
 */
#include "bridge/ipc_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/command_groups.h"
#include "bridge/input_limits.h"
#include "tests/support/webview_double.h"

namespace vantoro {
namespace {

// Shared by the Bridge and the good request, so a request passes the key check unless a test
// replaces or removes its key.
const std::string kKey = "k3y-0123456789abcdef";

// A request that parses without error, for tests to spoil in one place. The path decodes to
// plugin:webview|print, and the error id is the largest value that fits 32 bits.
IpcRequest good_post() {
    IpcRequest r;
    r.method = "POST";
    r.path = "/plugin%3Awebview%7Cprint";
    r.headers.add("Content-Type", "application/json");
    r.headers.add("Vantoro-Invoke-Key", kKey);
    r.headers.add("Origin", "https://app.vantoro.tech");
    r.headers.add("Vantoro-Callback", "12");
    r.headers.add("Vantoro-Error", "4294967295");
    r.body = R"({"a":1})";
    return r;
}

// A request read whole through the parser's two steps, as the endpoint runs them.
Result<BridgeRequest> parse_whole(const IpcRequest& r) {
    // A header error returns here, before the body is looked at, so it hides whatever is wrong
    // with the body.
    Result<IpcCallHead> head = parse_ipc_head(r);
    if (!head) return head.error();
    return parse_ipc_body(std::move(*head), r.body);
}

// One change to the good request. Fields left empty or null change nothing.
struct FailureRow {
    const char* name;
    std::optional<std::pair<std::string, std::string>> set;  // header to set (or replace)
    const char* remove;                                      // header to drop, or nullptr
    const char* body;                                        // body to use, or nullptr
    std::string expected;                                    // exact message, or a prefix with '*'
};

TEST(IpcRequestParser, every_failure_row_answers_its_message) {
    // 4294967296 is one more than the id the good request uses, which marks the upper edge. The
    // unsupported type is reported without its charset parameter.
    const std::vector<FailureRow> rows = {
        {"key missing", {}, "Vantoro-Invoke-Key", nullptr, "missing Vantoro-Invoke-Key header"},
        {"key not printable", std::pair{"Vantoro-Invoke-Key", "ab\x01"}, nullptr, nullptr,
         "the invoke key header value must be a string"},
        {"origin missing", {}, "Origin", nullptr, "missing Origin header"},
        {"origin not printable", std::pair{"Origin", "https://a\x7f"}, nullptr, nullptr,
         "Origin header value must be a string"},
        {"origin not a URL", std::pair{"Origin", "not a url"}, nullptr, nullptr, "Origin header is not a valid URL"},
        {"callback missing", {}, "Vantoro-Callback", nullptr, "missing Vantoro-Callback header"},
        {"callback not printable", std::pair{"Vantoro-Callback", "1\n"}, nullptr, nullptr,
         "the callback header value must be a string"},
        {"callback not numeric", std::pair{"Vantoro-Callback", "-1"}, nullptr, nullptr,
         "the callback header value must be a numeric string"},
        {"callback above 32 bits", std::pair{"Vantoro-Callback", "4294967296"}, nullptr, nullptr,
         "the callback header value must be a numeric string"},
        {"error missing", {}, "Vantoro-Error", nullptr, "missing Vantoro-Error header"},
        {"error not printable", std::pair{"Vantoro-Error", "\x80"}, nullptr, nullptr,
         "the error header value must be a string"},
        {"error not numeric", std::pair{"Vantoro-Error", "12a"}, nullptr, nullptr,
         "the error header value must be a numeric string"},
        {"json does not parse", {}, nullptr, "{oops", "*parse error"},
        {"unsupported type", std::pair{"Content-Type", "text/html; charset=utf-8"}, nullptr, nullptr,
         "content type text/html is not implemented"},
    };
    for (const FailureRow& row : rows) {
        IpcRequest r = good_post();
        if (row.remove) {
            HeaderList kept;
            // The comparison is case-sensitive, so a row must spell the header as the good request
            // does or nothing is dropped.
            for (const auto& [n, v] : r.headers.items())
                if (n != row.remove) kept.add(n, v);
            r.headers = kept;
        }
        if (row.set) r.headers.set(row.set->first, row.set->second);
        if (row.body) r.body = row.body;
        Result<BridgeRequest> parsed = parse_whole(r);
        ASSERT_FALSE(parsed.ok()) << row.name;
        // The star is for messages that come from the JSON library: only a fragment is looked for,
        // anywhere in the text, so its exact wording is not fixed here.
        if (row.expected.starts_with('*'))
            EXPECT_NE(parsed.error().message.find(row.expected.substr(1)), std::string::npos) << row.name;
        else
            EXPECT_EQ(parsed.error().message, row.expected) << row.name;
    }
}

TEST(IpcRequestParser, failures_are_reported_in_order) {
    // Every header is wrong; the key comes first.
    IpcRequest r;
    r.method = "POST";
    r.path = "/x";
    // Wrong from the start but reported last: each step below supplies one more header, and the
    // type is judged only once all four are present and valid.
    r.headers.add("Content-Type", "text/html");
    EXPECT_EQ(parse_whole(r).error().message, "missing Vantoro-Invoke-Key header");
    r.headers.add("vantoro-invoke-key", kKey);  // names are case-insensitive
    EXPECT_EQ(parse_whole(r).error().message, "missing Origin header");
    r.headers.add("origin", "https://a.test");
    EXPECT_EQ(parse_whole(r).error().message, "missing Vantoro-Callback header");
    r.headers.add("Vantoro-Callback", "1");
    EXPECT_EQ(parse_whole(r).error().message, "missing Vantoro-Error header");
    r.headers.add("Vantoro-Error", "2");
    EXPECT_EQ(parse_whole(r).error().message, "content type text/html is not implemented");
}

TEST(IpcRequestParser, reads_command_ids_origin_and_body) {
    Result<BridgeRequest> parsed = parse_whole(good_post());
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->command, "plugin:webview|print");
    EXPECT_EQ(parsed->callback, 12u);
    EXPECT_EQ(parsed->error, 4294967295u);
    EXPECT_EQ(parsed->origin.host, "app.vantoro.tech");
    // Getting the JSON alternative throws if the body was kept as bytes, so this also checks which
    // kind was chosen.
    EXPECT_EQ(std::get<nlohmann::json>(parsed->body), nlohmann::json({{"a", 1}}));
    EXPECT_EQ(parsed->invoke_key, kKey);
    // The header was added as Origin, so finding it in lower case shows that lookup ignores case.
    ASSERT_NE(parsed->headers.find("origin"), nullptr);
}

TEST(IpcRequestParser, body_follows_the_content_type) {
    // JSON types are parsed even with a charset parameter. A type that is absent, a wildcard or
    // not printable leaves the body as raw bytes, unlike a readable but unsupported type such as
    // text/html, which is an error.
    struct Row {
        std::optional<std::string> type;
        std::string body;
        bool json;
        nlohmann::json value;
    };
    const std::vector<Row> rows = {
        {"application/json", "", true, nlohmann::json::object()},  // empty JSON body is {}
        {"application/json;charset=UTF-8", "[1]", true, nlohmann::json::array({1})},
        {"application/octet-stream", std::string("\0\xff", 2), false, {}},
        {std::nullopt, "raw", false, {}},  // absent: bytes
        {"*/*", "raw", false, {}},
        {"appl\x01", "raw", false, {}},  // not printable: bytes
    };
    for (const Row& row : rows) {
        IpcRequest r = good_post();
        HeaderList kept;
        for (const auto& [n, v] : r.headers.items())
            if (n != "Content-Type") kept.add(n, v);
        r.headers = kept;
        // The default type was taken out above, so a row without a type sends none.
        if (row.type) r.headers.add("Content-Type", *row.type);
        r.body = row.body;
        Result<BridgeRequest> parsed = parse_whole(r);
        ASSERT_TRUE(parsed.ok()) << row.body << ": " << parsed.error().message;
        if (row.json) {
            EXPECT_EQ(std::get<nlohmann::json>(parsed->body), row.value);
        } else {
            const Bytes& bytes = std::get<Bytes>(parsed->body);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), row.body);
        }
    }
}

TEST(IpcRequestParser, command_is_percent_decoded_after_one_slash) {
    IpcRequest r = good_post();
    // One slash is removed and the rest is decoded once: the second slash stays, %20 becomes a
    // space, %7C a bar and %2F a slash, which is kept as part of the command.
    r.path = "//a%20b%7C%2F";
    EXPECT_EQ(parse_whole(r)->command, "/a b|/");
}

// The endpoint as the shell runs it: through the web view's controller.
class IpcEndpoint : public ::testing::Test {
protected:
    // The order of these members matters: the bridge is built on the table and logs into log, and
    // the view is built on the bridge, so each is made before and destroyed after what uses it.
    PermissionTable table;
    std::vector<std::string> log;
    Bridge bridge{kKey, table, [this](std::string_view l) { log.emplace_back(l); }};
    doubles::BridgeView view{bridge};

    // read, when given, receives whether the request's body was read. Passing false for
    // web_view_present acts out a call whose web view is gone.
    std::optional<SchemeAnswer> handle(const IpcRequest& r, bool web_view_present = true, bool* read = nullptr) {
        return view.ipc(r, web_view_present, read);
    }
};

// Error answers need these headers as much as successful ones: without the first, a script from
// another origin cannot read the answer, and without the second it cannot see Vantoro-Response.
// Each lookup is asserted first because it gives null for an absent header.
void expect_cors(const SchemeAnswer& a) {
    ASSERT_NE(a.headers.find("Access-Control-Allow-Origin"), nullptr);
    EXPECT_EQ(*a.headers.find("Access-Control-Allow-Origin"), "*");
    ASSERT_NE(a.headers.find("Access-Control-Expose-Headers"), nullptr);
    EXPECT_EQ(*a.headers.find("Access-Control-Expose-Headers"), "Vantoro-Response");
}

TEST_F(IpcEndpoint, methods_and_missing_webview) {
    IpcRequest r = good_post();
    r.method = "OPTIONS";
    auto preflight = handle(r);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 200);
    EXPECT_EQ(preflight->body, "");
    EXPECT_EQ(*preflight->headers.find("Access-Control-Allow-Headers"), "*");
    expect_cors(*preflight);

    // Methods are compared with case, so a lower-case post is refused like GET.
    for (const char* method : {"GET", "PUT", "post"}) {
        r.method = method;
        auto refused = handle(r);
        EXPECT_EQ(refused->status, 405) << method;
        EXPECT_EQ(refused->body, "only POST and OPTIONS are allowed");
        EXPECT_EQ(*refused->headers.find("Content-Type"), "text/plain");
        expect_cors(*refused);
    }

    // The request itself is good, so the missing web view is the only cause of the 500.
    auto gone = handle(good_post(), false);
    EXPECT_EQ(gone->status, 500);
    EXPECT_EQ(gone->body, "failed to acquire webview reference");
    expect_cors(*gone);
}

TEST_F(IpcEndpoint, malformed_call_is_500_text) {
    IpcRequest r = good_post();
    HeaderList kept;
    for (const auto& [n, v] : r.headers.items())
        if (n != "Origin") kept.add(n, v);
    r.headers = kept;
    auto a = handle(r);
    EXPECT_EQ(a->status, 500);
    // The parser's message is passed on word for word as plain text.
    EXPECT_EQ(a->body, "missing Origin header");
    EXPECT_EQ(*a->headers.find("Content-Type"), "text/plain");
    expect_cors(*a);
}

TEST_F(IpcEndpoint, refusal_is_a_200_error_answer) {
    // Nothing is added to the permission table, so the command is refused. The request itself went
    // through, hence status 200: the outcome is in the Vantoro-Response header, and the body is a
    // JSON string with its quotes.
    auto a = handle(good_post());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(*a->headers.find("Vantoro-Response"), "error");
    EXPECT_EQ(*a->headers.find("Content-Type"), "application/json");
    EXPECT_EQ(a->body, R"("Command plugin:webview|print not allowed by ACL")");
    expect_cors(*a);
}

// A refused request still ends: the engine would otherwise hold it for the page's life.
TEST_F(IpcEndpoint, wrong_invoke_key_is_a_bare_network_failure_decided_before_the_body) {
    // A body like this, or one past the cap, would earn its own error if it were parsed. Getting
    // the same bare failure for all three bodies shows that the key decides alone.
    const std::string deep = std::string(100000, '[');
    for (const std::string& body : {std::string(R"({"a":1})"), deep, std::string(kMaxRequestBytes + 1, ' ')}) {
        IpcRequest r = good_post();
        r.headers.set("Vantoro-Invoke-Key", "wrong-key-wrong-key-");
        r.body = body;
        bool read = false;
        std::optional<SchemeAnswer> out = handle(r, true, &read);
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->network_failure);
        EXPECT_EQ(out->status, 0);
        // Not even the cross-origin headers are present, so the page has nothing to read from the
        // answer.
        EXPECT_TRUE(out->headers.items().empty());
        EXPECT_TRUE(out->body.empty());
        EXPECT_FALSE(read) << "the body of a wrong-key request was read";
    }
    // One line is logged for each of the three refused requests.
    EXPECT_EQ(log.size(), 3u);
}

// The order of the checks: what each request gets, and whether its body was read.
TEST_F(IpcEndpoint, checks_run_in_order_and_the_body_is_read_last) {
    // Where a request fails more than one check, the earlier one answers: the row without a web
    // view also has a wrong key, yet it gets the 500. A missing key is a readable 500, while a
    // wrong one is a network failure.
    struct Row {
        const char* name;
        const char* method;
        bool target;
        const char* key;  // null: the header is left out
        std::string body;
        int status;  // 0: network failure
        bool read;
        std::string message;  // a prefix of the answer's body
    };
    // One level past the limit of 128. The body with exactly 128 levels gets as far as the
    // permission refusal, which is why its row expects 200.
    const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    const std::string deepest_allowed = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    // The two quotes make this the cap plus 2 bytes. Dropping the first two characters, as the
    // last row does, leaves exactly the cap but no opening quote, so a JSON error there proves
    // that the size check let it through.
    const std::string long_body = "\"" + std::string(kMaxRequestBytes, 'x') + "\"";
    const std::vector<Row> rows = {
        {"GET", "GET", true, kKey.c_str(), "{}", 405, false, "only POST"},
        {"web view gone", "POST", false, "wrong", "{}", 500, false, "failed to acquire"},
        {"key header missing", "POST", true, nullptr, "{}", 500, false, "missing Vantoro-Invoke-Key"},
        {"wrong key", "POST", true, "wrong", "{}", 0, false, ""},
        {"too deep", "POST", true, kKey.c_str(), deep, 500, true, "JSON nested deeper than 128 levels"},
        {"deepest allowed", "POST", true, kKey.c_str(), deepest_allowed, 200, true, R"("Command)"},
        {"too long", "POST", true, kKey.c_str(), long_body, 500, true, "the request body is larger than 2097152"},
        {"longest allowed", "POST", true, kKey.c_str(), long_body.substr(2), 500, true, "[json.exception"},
    };
    for (const Row& row : rows) {
        IpcRequest r = good_post();
        r.method = row.method;
        r.body = row.body;
        // A null key means that the header is absent, which is a different case from a wrong
        // value.
        if (row.key) r.headers.set("Vantoro-Invoke-Key", row.key);
        else {
            HeaderList kept;
            for (const auto& [n, v] : r.headers.items())
                if (n != "Vantoro-Invoke-Key") kept.add(n, v);
            r.headers = kept;
        }
        bool read = false;
        std::optional<SchemeAnswer> out = handle(r, row.target, &read);
        ASSERT_TRUE(out) << row.name;
        // Status 0 and the failure flag must go together, in both directions.
        EXPECT_EQ(out->network_failure, row.status == 0) << row.name;
        EXPECT_EQ(out->status, row.status) << row.name;
        EXPECT_TRUE(out->body.starts_with(row.message)) << row.name << ": " << out->body.substr(0, 80);
        EXPECT_EQ(read, row.read) << row.name;
    }
}

TEST_F(IpcEndpoint, a_body_the_reader_stopped_at_the_cap_is_refused_like_a_parse_error) {
    IpcRequest r = good_post();
    // One byte too long and made of spaces only. The answer names the size, so the length was
    // judged before the content was parsed.
    r.body = std::string(kMaxRequestBytes + 1, ' ');
    auto a = handle(r);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 500);
    EXPECT_EQ(*a->headers.find("Content-Type"), "text/plain");
    EXPECT_EQ(a->body, "the request body is larger than 2097152 bytes");
    expect_cors(*a);
}

// The cap, decided by the body alone: the reader stops at the first piece past it, and
// nothing of a refused body is kept.
TEST(IpcBody, the_reader_stops_at_the_first_byte_past_the_cap) {
    IpcBody body;
    // One byte is left free, so the next piece fills the cap exactly and is still accepted. The
    // byte after it is refused, and the pieces already held are dropped with it.
    EXPECT_TRUE(body.add(std::string(kMaxRequestBytes - 1, 'x')));
    EXPECT_TRUE(body.add("y"));  // exactly the cap
    EXPECT_FALSE(body.over_cap());
    EXPECT_FALSE(body.add("z"));
    EXPECT_TRUE(body.over_cap());
    EXPECT_TRUE(body.pieces().empty());
    // An empty piece would add no bytes, so the refusal comes from the stopped state and not from
    // the length.
    EXPECT_FALSE(body.add(""));  // and stays stopped
}

// A command that drops its responder must not leave the request with the engine.
TEST(IpcEndpointDrop, a_dropped_responder_finishes_the_request_as_a_network_failure) {
    PermissionTable table;
    Bridge bridge{kKey, table};
    // Returning true claims the command, so no other answer follows, and the responder is let go
    // unused.
    bridge.dispatcher().set_app_handler([](BridgeRequest&, BridgeResponder&) { return true; });  // never answers
    doubles::BridgeView view{bridge};
    IpcRequest r = good_post();
    // The default path and origin end in the permission refusal tested above. This pair reaches
    // the app handler instead.
    r.path = "/greet";
    r.headers.set("Origin", "vantoro://localhost");
    std::optional<SchemeAnswer> out = view.ipc(r);
    ASSERT_TRUE(out);  // exactly one answer
    EXPECT_TRUE(out->network_failure);
}

TEST(SchemeAnswer, success_kinds_set_kind_and_type) {
    // Both kinds of success say ok in Vantoro-Response, so the content type is what tells JSON
    // from bytes.
    SchemeAnswer json = ipc_answer(BridgeResponse::json("[1]"));
    EXPECT_EQ(*json.headers.find("Vantoro-Response"), "ok");
    EXPECT_EQ(*json.headers.find("Content-Type"), "application/json");
    EXPECT_EQ(json.body, "[1]");
    // The length is given because the text starts with a null, which would otherwise make the
    // string empty.
    SchemeAnswer bytes = ipc_answer(BridgeResponse::bytes(std::string("\0\1", 2)));
    EXPECT_EQ(*bytes.headers.find("Vantoro-Response"), "ok");
    EXPECT_EQ(*bytes.headers.find("Content-Type"), "application/octet-stream");
    EXPECT_EQ(bytes.body, std::string("\0\1", 2));  // bytes pass through unchanged
}

}  // namespace
}  // namespace vantoro
