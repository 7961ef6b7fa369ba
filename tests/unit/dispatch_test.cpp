/*
 * Sends commands through a real dispatcher, with the built-in groups registered, and checks what
 * comes back: an answer, a refusal text or silence. The invoke key, the origin and the permission
 * table decide how far a command gets, and a wrong key ends in one log line and no answer. Harness
 * keeps the table, channel store and log open to the tests, which change them between calls. The
 * last tests cover command splitting and key comparison on their own.
 */
#include "bridge/dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/command_groups.h"

namespace vantoro {
namespace {

const std::string kKey = "Qk9#t%1=v.ZAq!0h@x*y";

Url url(const char* text) { return parse_url(text).value(); }

// The dispatcher is declared last because it refers to the table and its log callback writes to
// log, so both must be built before it and outlive it. The callback captures this, so a Harness
// has to stay where it was constructed.
struct Harness {
    PermissionTable table;
    ChannelStore channels;
    std::vector<std::string> log;
    Dispatcher dispatcher{kKey, table, "vantoro", "localhost", [this](std::string_view l) { log.emplace_back(l); }};
    Harness() { register_builtin_groups(dispatcher, channels); }

    // The answer, or nothing when dispatch stayed silent.
    std::optional<BridgeResponse> call(const char* origin, std::string command, std::string key = kKey,
                                       HeaderList headers = {}) {
        BridgeRequest r;
        r.command = std::move(command);
        r.origin = url(origin);
        r.invoke_key = std::move(key);
        r.headers = std::move(headers);
        // The responder writes to this local by reference, so an answer has to arrive before
        // dispatch returns to be seen.
        std::optional<BridgeResponse> out;
        dispatcher.dispatch({"main", "main"}, std::move(r), BridgeResponder([&](BridgeResponse a) { out = std::move(a); }));
        return out;
    }
};

// Keeps silence (nullopt) apart from a refusal. The body of a refusal is a JSON string, so it is
// parsed to compare the text without its quotes.
std::optional<std::string> refusal_text(const std::optional<BridgeResponse>& a) {
    if (!a) return std::nullopt;
    EXPECT_FALSE(a->ok());
    return nlohmann::json::parse(a->body).get<std::string>();
}

TEST(Dispatch, origin_by_command_kind_by_key) {
    const char* local = "vantoro://localhost/index.html";
    const char* remote = "https://app.vantoro.tech/optionchain/nifty";
    struct Row {
        const char* origin;
        const char* command;
        bool right_key;
        std::optional<std::string> answer;  // nothing: no answer at all
    };
    // With the right key, a plain command from the local origin gets as far as the lookup and is
    // "not found", while the same command from the remote origin stops at the ACL. Channel fetch
    // passes the ACL from both origins and fails only for want of its header. With a wrong key
    // even that command gets no answer.
    const std::vector<Row> rows = {
        {local, "my_command", true, "Command my_command not found"},
        {remote, "my_command", true, "Command my_command not allowed by ACL"},
        {local, "plugin:webview|print", true, "Command plugin:webview|print not allowed by ACL"},
        {remote, "plugin:webview|print", true, "Command plugin:webview|print not allowed by ACL"},
        {remote, "plugin:app|shell_version", true, "Command plugin:app|shell_version not allowed by ACL"},
        {local, "plugin:nosuch|x", true, "Command plugin:nosuch|x not allowed by ACL"},
        {local, "plugin:channel|fetch", true, "missing channel id header"},
        {remote, "plugin:channel|fetch", true, "missing channel id header"},
        {local, "my_command", false, std::nullopt},
        {remote, "my_command", false, std::nullopt},
        {local, "plugin:webview|print", false, std::nullopt},
        {remote, "plugin:channel|fetch", false, std::nullopt},
    };
    for (const Row& row : rows) {
        Harness h;
        // The wrong key has the right length and differs only in the case of its last letter, so a
        // comparison that ignores case or skips the end would accept it.
        auto answer = h.call(row.origin, row.command, row.right_key ? kKey : "Qk9#t%1=v.ZAq!0h@x*Y");
        EXPECT_EQ(refusal_text(answer), row.answer) << row.origin << " " << row.command << " " << row.right_key;
        EXPECT_EQ(h.log.size(), row.right_key ? 0u : 1u);
    }
}

TEST(Dispatch, local_means_app_scheme_and_host_only) {
    Harness h;
    for (const char* local : {"vantoro://localhost/", "vantoro://localhost/deep/page?q#f"})
        EXPECT_TRUE(h.dispatcher.is_local(url(local))) << local;
    // Each of these misses in its own way: right scheme with another host, right host with another
    // scheme, both different, and a URL without //, where localhost is a path and not a host.
    for (const char* remote : {"vantoro://example.com/", "ipc://localhost/", "http://localhost/",
                               "https://app.vantoro.tech/", "vantoro:localhost"})
        EXPECT_FALSE(h.dispatcher.is_local(url(remote))) << remote;
}

TEST(Dispatch, wrong_key_log_line_names_neither_key) {
    Harness h;
    const std::string presented = "presented-key-000000";
    // A wrong key and an empty one both get silence and one log line each.
    EXPECT_FALSE(h.call("https://a.test/", "plugin:webview|print", presented));
    EXPECT_FALSE(h.call("https://a.test/", "x", ""));
    ASSERT_EQ(h.log.size(), 2u);
    for (const std::string& line : h.log) {
        EXPECT_EQ(line.find(kKey), std::string::npos);
        EXPECT_EQ(line.find(presented), std::string::npos);
        // A line break would let one report pass for two entries in the log.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_NE(line.find("invoke key"), std::string::npos);
    }
}

TEST(Dispatch, channel_fetch_answers_from_the_store) {
    Harness h;
    HeaderList id;
    id.add("vantoro-channel-id", "7");
    // The id is well formed but nothing is queued under 7, which is a different refusal from a
    // missing id.
    EXPECT_EQ(refusal_text(h.call("https://a.test/", "plugin:channel|fetch", kKey, id)), "data not found");
    HeaderList junk;
    junk.add("Vantoro-Channel-Id", "seven");
    // A value that is not a number gets the same refusal as no header at all.
    EXPECT_EQ(refusal_text(h.call("https://a.test/", "plugin:channel|fetch", kKey, junk)), "missing channel id header");

    h.channels.queue(7, BridgeResponse::bytes("abc"));
    auto data = h.call("https://a.test/", "plugin:channel|fetch", kKey, id);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->kind, BridgeResponse::Kind::Bytes);
    EXPECT_EQ(data->body, "abc");
    // Taken once: the next fetch finds nothing.
    EXPECT_EQ(refusal_text(h.call("https://a.test/", "plugin:channel|fetch", kKey, id)), "data not found");
}

TEST(Dispatch, granted_commands_reach_groups_and_their_refusals) {
    Harness h;
    PermissionEntry any_remote{{false, "https://app.vantoro.tech/*"}, {"*"}, {}, std::nullopt};
    // The table is filled after the dispatcher was built, and the grants still count because the
    // dispatcher reads the harness's own table.
    for (const char* cmd : {"plugin:webview|print", "plugin:nosuch|x", "plugin:webview|print|extra"})
        h.table.allowed[cmd].push_back(any_remote);
    const char* origin = "https://app.vantoro.tech/page";
    EXPECT_EQ(refusal_text(h.call(origin, "plugin:webview|print")), "Command print not found");
    // Splitting drops the third part, so the group is asked for print and names only that in its
    // refusal.
    EXPECT_EQ(refusal_text(h.call(origin, "plugin:webview|print|extra")), "Command print not found");
    EXPECT_EQ(refusal_text(h.call(origin, "plugin:nosuch|x")), "plugin nosuch not found");
    // The pattern does not cover another host.
    EXPECT_EQ(refusal_text(h.call("https://evil.test/", "plugin:webview|print")),
              "Command plugin:webview|print not allowed by ACL");
    // A matching denial wins over the grant.
    h.table.denied["plugin:webview|print"].push_back(any_remote);
    EXPECT_EQ(refusal_text(h.call(origin, "plugin:webview|print")), "Command plugin:webview|print not allowed by ACL");
}

TEST(Dispatch, app_handler_gets_local_commands_and_may_answer) {
    Harness h;
    // The handler returns true once it has answered and false for a command it does not know.
    h.dispatcher.set_app_handler([](BridgeRequest& r, BridgeResponder& responder) {
        if (r.command != "ping") return false;
        responder.respond(BridgeResponse::json(R"("pong")"));
        return true;
    });
    auto pong = h.call("vantoro://localhost/", "ping");
    ASSERT_TRUE(pong);
    EXPECT_TRUE(pong->ok());
    EXPECT_EQ(pong->body, R"("pong")");
    // The handler knows ping, yet a remote origin without a grant is refused before that helps.
    EXPECT_EQ(refusal_text(h.call("https://a.test/", "ping")), "Command ping not allowed by ACL");
}

TEST(CommandSplitting, group_and_name) {
    struct Row {
        const char* command;
        bool group;
        const char* group_name;
        const char* name;
    };
    // Without the exact plugin: prefix the whole text is the name, bar included. With the prefix
    // but no bar, the group is set and the name is empty.
    for (const Row& row : std::vector<Row>{{"plugin:window|start_dragging", true, "window", "start_dragging"},
                                           {"plugin:a|b|c", true, "a", "b"},
                                           {"plugin:a", true, "a", ""},
                                           {"plugins:a|b", false, "", "plugins:a|b"},
                                           {"greet", false, "", "greet"}}) {
        SplitCommand s = split_command(row.command);
        EXPECT_EQ(s.group, row.group) << row.command;
        EXPECT_EQ(s.group_name, row.group_name) << row.command;
        EXPECT_EQ(s.name, row.name) << row.command;
    }
}

TEST(ConstantTimeEquals, equal_only_for_identical_bytes) {
    EXPECT_TRUE(constant_time_equals("abc", "abc"));
    EXPECT_TRUE(constant_time_equals("", ""));
    for (const char* other : {"abd", "ab", "abcd", "", "ABC"}) EXPECT_FALSE(constant_time_equals(other, "abc"));
    // The explicit length 4 keeps the trailing NUL in the view; without it the literal would be
    // measured as "abc" and compare equal.
    EXPECT_FALSE(constant_time_equals(std::string_view("abc\0", 4), "abc"));
}

}  // namespace
}  // namespace vantoro
