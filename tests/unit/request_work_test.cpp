/*
 * Checks that parse_then parses small inputs on the spot, sends large ones to the pool and resumes
 * on the main thread, and that the detour changes no answer. FakeMain plays the main thread: the
 * pool's finished work lands in its queue and waits until the test calls run_one. The later test
 * sends each message both ways, through direct calls and through the pool, and compares the
 * results.
 */
#include "bridge/request_work.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/command_groups.h"
#include "bridge/ipc_request.h"
#include "bridge/message_endpoint.h"

namespace vantoro {
namespace {

// Given to the dispatcher and sent with the calls, in a header or as invokeKey, so the two must
// stay equal.
const std::string kKey = "k3y-0123456789abcdef";

// A main thread of our own: posted jobs wait in a queue until the test runs them.
struct FakeMain {
    // Guards jobs, which pool threads fill while the test thread empties it.
    std::mutex mutex;
    std::vector<std::function<void()>> jobs;
    // The returned callback keeps a pointer to this object, so FakeMain has to outlive any work
    // still to be posted.
    WorkPlaces places(TaskPool& pool) {
        return {[this](std::function<void()> job) {
                    std::lock_guard lock(mutex);
                    jobs.push_back(std::move(job));
                },
                &pool};
    }
    // Waits for one posted job and runs it here.
    void run_one() {
        // Polls without a time limit, so call it only when a job is sure to be posted; after an
        // inline parse there is none.
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (!jobs.empty()) {
                    job = std::move(jobs.front());
                    jobs.erase(jobs.begin());
                }
            }
            // Runs after the lock is released, so a job may itself post another without deadlock.
            if (job) return job();
            std::this_thread::yield();
        }
    }
};

TEST(RequestWork, small_inputs_stay_inline_and_large_ones_go_to_the_pool_and_back) {
    TaskPool pool(1);
    FakeMain main;
    const std::thread::id here = std::this_thread::get_id();
    struct Row {
        std::size_t size;
        bool off_main;
    };
    // The limit itself still counts as small; one byte more goes to the pool. The sizes are only
    // numbers handed over, so the 64 MiB row allocates nothing.
    for (const Row row : {Row{0, false}, Row{kInlineParseLimit, false}, Row{kInlineParseLimit + 1, true},
                          Row{std::size_t(64) << 20, true}}) {
        EXPECT_EQ(parse_off_main(row.size), row.off_main) << row.size;
        // Empty until the step has run, which tells "not yet" from "on the wrong thread".
        std::optional<std::thread::id> parsed_on, resumed_on;
        parse_then<int>(
            row.size, main.places(pool),
            [&] {
                parsed_on = std::this_thread::get_id();
                return 7;
            },
            [&](int v) {
                EXPECT_EQ(v, 7);
                resumed_on = std::this_thread::get_id();
            });
        if (row.off_main) {
            // Holds however fast the pool is: it can only queue the second step, and nothing has
            // run the queue yet.
            EXPECT_FALSE(resumed_on) << "resumed before the main thread ran its queue";
            main.run_one();
        }
        ASSERT_TRUE(parsed_on && resumed_on) << row.size;
        EXPECT_EQ(*parsed_on != here, row.off_main) << row.size;
        EXPECT_EQ(*resumed_on, here) << row.size;
    }
}

// A large call parsed on the pool gets exactly the answer the one-step endpoint gives.
TEST(RequestWork, large_calls_answer_as_the_inline_endpoints_do) {
    TaskPool pool(2);
    FakeMain main;
    PermissionTable table;
    ChannelStore channels;
    Dispatcher dispatcher{kKey, table, "vantoro", "localhost", [](std::string_view) {}};
    register_builtin_groups(dispatcher, channels);
    const DispatchTarget target{"main", "main"};
    // Twice the limit, so every text built around it goes to the pool and run_one has a job to
    // wait for.
    const std::string big(kInlineParseLimit * 2, 'x');

    IpcRequest call;
    call.method = "POST";
    call.path = "/my_command";
    call.headers.add("Content-Type", "application/json");
    call.headers.add("Vantoro-Invoke-Key", kKey);
    call.headers.add("Origin", "https://app.vantoro.tech");
    call.headers.add("Vantoro-Callback", "1");
    call.headers.add("Vantoro-Error", "2");
    // The second body lacks the closing quote and brace: malformed JSON must get the same error
    // answer on both paths.
    for (const std::string& body : {"{\"s\":\"" + big + "\"}", "{\"s\":\"" + big}) {
        call.body = body;
        std::optional<SchemeAnswer> inline_answer, pooled;
        dispatch_ipc_request(parse_ipc_call(*parse_ipc_head(call), call.body), target, dispatcher,
                             [&](SchemeAnswer a) { inline_answer = std::move(a); });
        // The pool's step only parses; the dispatcher is used in the second step, on the main
        // thread. The parse reads call by reference, which holds because run_one waits for it
        // before the loop changes call.body.
        parse_then<ParsedIpcCall>(
            call.body.size(), main.places(pool), [&] { return parse_ipc_call(*parse_ipc_head(call), call.body); },
            [&](ParsedIpcCall p) {
                dispatch_ipc_request(std::move(p), target, dispatcher, [&](SchemeAnswer a) { pooled = std::move(a); });
            });
        main.run_one();
        ASSERT_TRUE(inline_answer && pooled);
        EXPECT_EQ(pooled->status, inline_answer->status);
        EXPECT_EQ(pooled->body, inline_answer->body);
        EXPECT_EQ(pooled->headers.items(), inline_answer->headers.items());
    }

    // The page's address is not part of the message; it joins at dispatch, so parsing on the pool
    // needs the text alone.
    const std::string frame = "https://app.vantoro.tech/";
    for (const std::string& text :
         {nlohmann::json{{"cmd", "my_command"}, {"callback", 1}, {"error", 2}, {"payload", big}, {"invokeKey", kKey}}
              .dump(),
          "{\"cmd\":\"" + big}) {
        // Lists rather than optionals, so that a second answer to one message would show up
        // instead of replacing the first.
        std::vector<std::string> inline_scripts, pooled;
        handle_posted_message(text, frame, target, dispatcher, [&](PageAnswer s) { inline_scripts.push_back(std::move(s).render()); });
        parse_then<ParsedPostedCall>(
            text.size(), main.places(pool), [&] { return parse_posted_call(text); },
            [&](ParsedPostedCall p) {
                dispatch_posted_message(std::move(p), frame, target, dispatcher,
                                        [&](PageAnswer s) { pooled.push_back(std::move(s).render()); });
            });
        main.run_one();
        ASSERT_EQ(inline_scripts.size(), 1u);
        EXPECT_EQ(pooled, inline_scripts);
    }
}

}  // namespace
}  // namespace vantoro
