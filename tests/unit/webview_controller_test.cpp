// The sequences of one web view, driven through a double of the platform: what the page
// gets evaluated, when, and for which document. These are the only tests of the macOS
// back end's behaviour, which only translates into these calls.
#include "shell/webview/webview_controller.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "bridge/permission_table.h"
#include "shell/webview/mouse_buttons.h"
#include "tests/support/webview_double.h"

namespace vantoro {
namespace {

using namespace std::chrono_literals;

const std::string kKey = "k3y-0123456789abcdef";

using doubles::FakeDelays;
using doubles::FakePort;
using doubles::Loop;

struct Fixture {
    PermissionTable table;
    Bridge bridge{kKey, table};
    Loop loop;
    FakePort port{loop};
    std::thread::id main_thread = std::this_thread::get_id();
    CrashClock::time_point now{};
    std::optional<Theme> theme = Theme::Dark;
    std::unique_ptr<WebViewController> controller = make();

    std::unique_ptr<WebViewController> make() {
        return std::make_unique<WebViewController>(
            port, WebViewController::Setup{
                      bridge, {"main", "main"}, theme, doubles::to_main_of(loop), [this] { return now; }});
    }
    WebViewController& c() { return *controller; }
};

std::string message(const std::string& cmd) {
    return nlohmann::json{{"cmd", cmd}, {"callback", 10}, {"error", 11}, {"payload", nullptr},
                          {"options", {{"customProtocolIpcBlocked", true}}}, {"invokeKey", kKey}}
        .dump();
}

void post(WebViewController& c, const std::string& text, PostingFrame frame = PostingFrame::Main) {
    c.message_posted(frame, "https://app.vantoro.tech/", c.document(), text.size(),
                     [text] { return parse_posted_call(text); });
}

const std::string kRefusal = R"(window.__VANTORO_BRIDGE__.runCallbacks([[11,"Command plugin:webview|print not allowed by ACL"]]))";

TEST(WebViewController, shell_scripts_wait_for_the_first_document_then_run_in_order) {
    Fixture f;
    f.c().evaluate("one");
    f.c().evaluate("two");
    EXPECT_TRUE(f.port.evaluated.empty());
    EXPECT_EQ(f.c().document_committed("https://a/"), std::optional<Rgba>(kEngineDefaultBackground));
    f.c().evaluate("three");
    EXPECT_EQ(f.port.evaluated, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(f.c().document_committed("https://b/"), std::nullopt);  // the background is set once
    EXPECT_EQ(f.c().initial_background(), std::optional<Rgba>(kDarkViewBackground));
}

TEST(WebViewController, answers_of_one_turn_go_as_one_evaluation_to_the_document_that_asked) {
    Fixture f;
    f.c().document_committed("https://app.vantoro.tech/");
    post(f.c(), message("plugin:webview|print"));
    post(f.c(), message("plugin:webview|print"));
    post(f.c(), "{oops");
    EXPECT_TRUE(f.port.evaluated.empty());  // nothing before the turn ends
    f.loop.run_until_idle();
    ASSERT_EQ(f.port.evaluated.size(), 2u);
    EXPECT_EQ(f.port.evaluated[0], R"(window.__VANTORO_BRIDGE__.runCallbacks([[11,"Command plugin:webview|print not allowed by ACL"],[11,"Command plugin:webview|print not allowed by ACL"]]))");
    EXPECT_TRUE(f.port.evaluated[1].starts_with("console.error("));

    // Asked by one document, answered after the next one committed: dropped.
    f.port.evaluated.clear();
    const auto sink = f.c().answer_sink(f.c().document());
    post(f.c(), message("plugin:webview|print"));
    f.c().document_committed("https://app.vantoro.tech/other");
    sink("late()");
    f.loop.run_until_idle();
    EXPECT_TRUE(f.port.evaluated.empty());
}

TEST(WebViewController, what_each_posting_frame_gets) {
    Fixture f;
    f.c().document_committed("https://app.vantoro.tech/");
    post(f.c(), message("plugin:webview|print"), PostingFrame::Subframe);
    post(f.c(), "{oops", PostingFrame::Unknown);  // a line on stderr, nothing in the page
    f.loop.run_until_idle();
    EXPECT_TRUE(f.port.evaluated.empty());
    post(f.c(), message("plugin:webview|print"), PostingFrame::Unknown);
    f.loop.run_until_idle();
    EXPECT_EQ(f.port.evaluated, std::vector<std::string>{kRefusal});
}

TEST(WebViewController, a_large_message_is_parsed_on_a_worker_and_answered_on_the_main_loop) {
    Fixture f;
    f.c().document_committed("https://app.vantoro.tech/");
    std::string big = message("plugin:webview|print");
    big.insert(big.size() - 1, ",\"pad\":\"" + std::string(kInlineParseLimit + 10, 'x') + "\"");
    post(f.c(), big);
    for (int i = 0; i < 500 && f.port.evaluated.empty(); ++i) {
        f.loop.turn();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(f.port.evaluated, std::vector<std::string>{kRefusal});

    // Gone before the worker finished: nothing is evaluated and nothing crashes.
    post(f.c(), big);
    f.controller.reset();
    for (int i = 0; i < 100; ++i) {
        f.loop.turn();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(f.port.evaluated.size(), 1u);
}

IpcRequest ipc_post(const std::string& key) {
    IpcRequest r;
    r.method = "POST";
    r.path = "/plugin%3Awebview%7Cprint";
    r.headers.add("Content-Type", "application/json");
    r.headers.add("Vantoro-Invoke-Key", key);
    r.headers.add("Origin", "https://app.vantoro.tech");
    r.headers.add("Vantoro-Callback", "12");
    r.headers.add("Vantoro-Error", "13");
    return r;
}

TEST(WebViewController, ipc_head_then_body_each_answered_once) {
    Fixture f;
    std::vector<SchemeAnswer> answers;
    auto send = [&](SchemeAnswer a) { answers.push_back(std::move(a)); };

    IpcHeadCheck wrong = f.c().ipc_head(ipc_post("wrong"), true);
    ASSERT_TRUE(std::holds_alternative<SchemeAnswer>(wrong));
    EXPECT_TRUE(std::get<SchemeAnswer>(wrong).network_failure);
    ASSERT_TRUE(std::holds_alternative<SchemeAnswer>(f.c().ipc_head(ipc_post(kKey), false)));  // web view gone

    struct Row {
        const char* name;
        std::vector<std::string> pieces;
        int status;
        const char* body_start;
    };
    const std::vector<Row> rows = {
        {"in pieces", {"{\"a\"", ":1}"}, 200, "Command plugin:webview|print not allowed"},
        {"stopped at the cap", {std::string(kMaxRequestBytes + 1, ' ')}, 500, "the request body is larger than"},
        {"past the cap", {std::string(kMaxRequestBytes, ' '), " "}, 500, "the request body is larger than"},
        {"not JSON", {"{"}, 500, "[json.exception"},
    };
    for (const Row& row : rows) {
        answers.clear();
        IpcHeadCheck head = f.c().ipc_head(ipc_post(kKey), true);
        ASSERT_TRUE(std::holds_alternative<IpcCallHead>(head)) << row.name;
        IpcBody body;
        for (const std::string& piece : row.pieces) body.add(piece);
        f.c().ipc_body(std::get<IpcCallHead>(std::move(head)), std::move(body), send);
        f.loop.run_until_idle();
        ASSERT_EQ(answers.size(), 1u) << row.name;
        EXPECT_EQ(answers[0].status, row.status) << row.name;
        EXPECT_TRUE(answers[0].body.find(row.body_start) != std::string::npos) << row.name << ": " << answers[0].body;
    }
}

TEST(WebViewController, shell_events_reach_the_page_on_a_later_turn_only_with_a_listener) {
    Fixture f;
    f.c().document_committed("https://app.vantoro.tech/");
    struct Sink final : ShellEventSink {
        void emit_to(const std::string& label, const ShellEvent& event) override { got.emplace_back(label, event); }
        std::vector<std::pair<std::string, ShellEvent>> got;
    } sink;

    f.c().appearance_changed(true);  // the starting point: nothing
    f.c().appearance_changed(false);
    f.loop.run_until_idle();
    EXPECT_TRUE(f.port.evaluated.empty());  // no listener registered

    f.bridge.events().add("main", kThemeChangedEvent, 7);
    f.c().appearance_changed(true);
    EXPECT_TRUE(f.port.evaluated.empty());
    f.loop.run_until_idle();
    ASSERT_EQ(f.port.evaluated.size(), 1u);
    EXPECT_NE(f.port.evaluated[0].find("vantoro://theme-changed"), std::string::npos);

    f.c().set_event_sink(&sink);
    f.c().appearance_changed(false);
    f.loop.run_until_idle();
    ASSERT_EQ(sink.got.size(), 1u);
    EXPECT_EQ(sink.got[0].first, "main");
    EXPECT_EQ(sink.got[0].second, theme_changed_event(false));
}

TEST(WebViewController, a_file_drag_becomes_one_enter_then_over_drop_and_leave) {
    Fixture f;
    struct Sink final : ShellEventSink {
        void emit_to(const std::string&, const ShellEvent& event) override { got.push_back(event.name); }
        std::vector<std::string> got;
    } sink;
    f.c().set_event_sink(&sink);
    const DragPosition at{3, 4};
    const std::vector<std::string> paths{"/tmp/a"};

    // The list arrives late: over waits for the enter, which goes once.
    f.c().drag_entered(at, std::nullopt);
    f.c().drag_moved(at);
    f.c().drag_files_arrived(paths);
    f.c().drag_files_arrived(paths);
    f.c().drag_moved(at);
    f.c().drag_dropped(at, paths);
    f.c().drag_left();  // after the drop: nothing
    // Known at once, then left.
    f.c().drag_entered(at, paths);
    f.c().drag_left();
    // Left before the list came: the enter goes without paths, then the leave.
    f.c().drag_entered(at, std::nullopt);
    f.c().drag_left();
    EXPECT_TRUE(sink.got.empty());
    f.loop.run_until_idle();
    EXPECT_EQ(sink.got, (std::vector<std::string>{kDragEnterEvent, kDragOverEvent, kDragDropEvent, kDragEnterEvent,
                                                  kDragLeaveEvent, kDragEnterEvent, kDragLeaveEvent}));

    DragSession session;
    EXPECT_EQ(session.entered(at, std::nullopt).size(), 0u);
    EXPECT_EQ(session.dropped(at, paths),
              (std::vector<ShellEvent>{drag_event(DragPhase::Enter, paths, at), drag_event(DragPhase::Drop, paths, at)}));
}

TEST(WebViewController, extra_buttons_count_what_is_held_and_leave_the_rest_to_the_view) {
    Fixture f;
    f.c().document_committed("https://app.vantoro.tech/");
    PlatformButton press{.button = 8, .back = 8, .forward = 9, .held = 1u << 0, .event = {}};
    EXPECT_TRUE(f.c().button(press));
    PlatformButton forward = press;
    forward.button = 9;
    forward.held = 0;  // a platform that does not report the extra buttons held
    EXPECT_TRUE(f.c().button(forward));
    PlatformButton release = press;
    release.event.pressed = false;
    release.held = 0;
    EXPECT_TRUE(f.c().button(release));
    PlatformButton left = press;
    left.button = 1;
    EXPECT_FALSE(f.c().button(left));

    auto expected = [](bool pressed, int button, unsigned buttons) {
        ExtraButtonEvent e;
        e.pressed = pressed;
        e.button = button;
        e.buttons = buttons;
        return extra_button_script(e);
    };
    EXPECT_EQ(f.port.evaluated,
              (std::vector<std::string>{expected(true, kBackButton, kPrimaryButtonBit | kBackButtonBit),
                                        expected(true, kForwardButton, kBackButtonBit | kForwardButtonBit),
                                        expected(false, kBackButton, kForwardButtonBit)}));
}

TEST(WebViewController, crashes_reload_through_the_port_with_back_off_and_none_after_the_view_goes) {
    Fixture f;
    f.c().content_process_ended();
    EXPECT_EQ(f.port.reloads, 1);
    f.now += 1s;
    f.c().content_process_ended();
    EXPECT_EQ(f.port.reloads, 1);
    ASSERT_EQ(f.port.delay_port.tasks.size(), 1u);
    EXPECT_EQ(f.port.delay_port.tasks.begin()->second.first, 1000ms);
    f.controller.reset();
    EXPECT_TRUE(f.port.delay_port.tasks.empty());  // the waiting reload went with it
}

TEST(WebViewController, the_shell_ending_the_page_is_no_crash_to_reload_from) {
    Fixture f;
    f.c().content_process_ended();  // a real crash before: its reload waits
    f.now += 1s;
    f.c().content_process_ended();
    ASSERT_EQ(f.port.delay_port.tasks.size(), 1u);
    f.c().end_content_process();
    f.c().end_content_process();
    EXPECT_EQ(f.port.ended, 1);
    f.c().content_process_ended();  // the engine reports the end it was asked for
    for (auto& [id, task] : FakeDelays(f.port.delay_port).tasks) task.second();
    EXPECT_EQ(f.port.reloads, 1);  // the first crash's only
}

// Menu key equivalents while the web view has the focus. Every press goes to the page
// with a probe of its process; the fake's delays are the clock.
struct Keys : Fixture {
    int ran = 0;
    std::function<void()> item = [this] { ++ran; };
    KeyRoute press(std::uint64_t stamp) { return c().key_equivalent(stamp, item); }
    void answer(std::size_t probe) { port.probes.at(probe)(); }
    std::chrono::milliseconds only_wait() {
        return port.delay_port.tasks.size() == 1 ? port.delay_port.tasks.begin()->second.first : -1ms;
    }
    void time_passes() {
        for (auto& [id, task] : FakeDelays(port.delay_port).tasks) {
            port.delay_port.tasks.erase(id);
            task.second();
        }
    }
};

TEST(PageKeyTurns, an_answering_page_cancels_or_hands_back_and_the_item_runs_once) {
    Keys k;
    EXPECT_EQ(k.press(1), KeyRoute::ToPage);  // the page cancels this one
    EXPECT_EQ(k.press(2), KeyRoute::ToPage);  // and leaves this one alone
    EXPECT_EQ(k.port.probes.size(), 2u);
    EXPECT_EQ(k.port.delay_port.tasks.size(), 2u);
    k.answer(0);
    // Handed back: it passes the window again on its way, then runs once.
    EXPECT_EQ(k.press(2), KeyRoute::ToPage);
    EXPECT_EQ(k.ran, 0);
    EXPECT_TRUE(k.c().key_handed_back(2));
    EXPECT_EQ(k.ran, 1);
    EXPECT_TRUE(k.c().key_handed_back(2));
    EXPECT_FALSE(k.c().key_handed_back(3));  // never pressed
    k.answer(1);
    k.time_passes();
    EXPECT_EQ(k.ran, 1);
    EXPECT_TRUE(k.port.delay_port.tasks.empty());
}

TEST(PageKeyTurns, a_stuck_page_loses_its_turn_after_a_second_and_a_late_answer_runs_nothing) {
    Keys k;
    EXPECT_EQ(k.press(7), KeyRoute::ToPage);
    EXPECT_EQ(k.only_wait(), PageKeyTurns::kTurn);
    EXPECT_EQ(PageKeyTurns::kTurn, 1000ms);
    k.time_passes();
    EXPECT_EQ(k.ran, 1);
    // The page comes back to life and hands the key back after all.
    k.answer(0);
    EXPECT_TRUE(k.c().key_handed_back(7));
    EXPECT_EQ(k.ran, 1);

    // An answer that came in time but a hand-back that comes late still runs it.
    EXPECT_EQ(k.press(8), KeyRoute::ToPage);
    k.answer(1);
    k.time_passes();
    EXPECT_EQ(k.ran, 1);
    EXPECT_TRUE(k.c().key_handed_back(8));
    EXPECT_EQ(k.ran, 2);
}

TEST(PageKeyTurns, the_item_runs_at_once_when_no_page_can_take_the_key) {
    Keys k;
    EXPECT_EQ(route_key_equivalent(nullptr, 1, k.item), KeyRoute::Handled);  // the focus is elsewhere
    EXPECT_EQ(k.ran, 1);
    k.port.unresponsive = true;  // the engine already says so
    EXPECT_EQ(route_key_equivalent(&k.c(), 2, k.item), KeyRoute::Handled);
    EXPECT_EQ(k.ran, 2);
    EXPECT_TRUE(k.port.probes.empty());
    EXPECT_TRUE(k.port.delay_port.tasks.empty());
}

TEST(PageKeyTurns, an_item_that_ends_the_web_view_ends_its_turns_safely) {
    // Close Window run by the deadline or by a hand-back destroys the controller inside the call.
    for (const bool by_deadline : {true, false}) {
        Keys k;
        k.item = [&k] { ++k.ran, k.controller.reset(); };
        k.press(1);
        k.press(2);
        if (by_deadline) {
            k.time_passes();  // runs the second press's task too: it finds nothing
        } else {
            k.controller->key_handed_back(1);
        }
        EXPECT_EQ(k.ran, 1);
        EXPECT_TRUE(k.port.delay_port.tasks.empty());  // the other press's turn went with it
        for (auto& answered : k.port.probes) answered();
    }
}

TEST(WebViewController, navigation_follows_the_core_rules) {
    Fixture f;
    EXPECT_EQ(f.c().navigation_action("https://app.vantoro.tech/", false, true), NavigationDecision::Allow);
    EXPECT_EQ(f.c().navigation_action("https://app.vantoro.tech/", true, true), NavigationDecision::Download);
    EXPECT_EQ(f.c().response(false), NavigationDecision::Download);
    EXPECT_EQ(f.c().response(true), NavigationDecision::Allow);
}

}  // namespace
}  // namespace vantoro
