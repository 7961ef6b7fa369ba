#pragma once
// The message endpoint: strings a page posts through window.ipc become bridge requests,
// and answers go back as scripts evaluated in the page.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "bridge/dispatch.h"
#include "bridge/page_answer.h"
#include "bridge/request.h"
#include "bridge/responder.h"
#include "support/result.h"

namespace vantoro {

struct PostedMessage {
    std::string cmd;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    nlohmann::json payload;
    HeaderList headers;
    bool custom_protocol_ipc_blocked = false;
    std::string invoke_key;
};

// The invoke-key field of posted messages, shared with the transport script.
inline constexpr std::string_view kInvokeKeyField = "invokeKey";

// JSON answers longer than this that are objects or arrays go through JSON.parse.
inline constexpr std::size_t kJsonParseThreshold = 10240;
// Literals from this length on are left as plain JSON text (engines cap string length).
inline constexpr std::size_t kMaxLiteralLength = 1073741822;

// Over kMaxRequestBytes or nested past kMaxJsonDepth fails like text that is not JSON.
Result<PostedMessage> parse_posted_message(std::string_view text);

// Which frame posted, as far as the engine says.
enum class PostingFrame {
    Main,
    Subframe,  // ignored whole: nothing is parsed, dispatched or evaluated for it
    Unknown,   // dispatched as the main frame's, but an unreadable post is not shown in the page
};
bool accept_post(PostingFrame frame);

// text as one single-quoted JavaScript string literal that evaluates to exactly text
// (invalid UTF-8 becomes U+FFFD); nothing in text can end or change the literal.
std::string js_single_quoted_literal(std::string_view text);

// The page script that reports a posted message the shell could not read.
std::string render_console_error(std::string_view message);

// The answer for a response, and the page script for it alone.
CallbackAnswer callback_answer(const BridgeResponse& response, std::uint32_t callback, std::uint32_t error,
                               std::size_t max_literal = kMaxLiteralLength);
std::string render_run_callback(const BridgeResponse& response, std::uint32_t callback, std::uint32_t error,
                                std::size_t max_literal = kMaxLiteralLength);

// A message ready for dispatch, or the console-error script of its parse failure (built
// where the parse ran: a JSON parser's message can quote megabytes of the text).
using ParsedPostedCall = std::variant<PostedMessage, std::string>;
ParsedPostedCall parse_posted_call(std::string_view text);
// What a message refused for its length before it was read becomes.
ParsedPostedCall posted_message_too_long();
// Whether a message of at least this many bytes can still fit (the engine's length in
// UTF-16 code units is a lower bound of its UTF-8 length).
bool posted_message_may_fit(std::size_t at_least_bytes);

// The rest after parsing: the console error (main frame only; from a frame the engine
// does not name, a throttled line on standard error instead), or dispatch.
void dispatch_posted_message(ParsedPostedCall message, std::string_view frame_url, const DispatchTarget& target,
                             Dispatcher& dispatcher, std::function<void(PageAnswer script)> evaluate,
                             PostingFrame frame = PostingFrame::Main);

// The whole endpoint. evaluate runs a script in the posting page; it may be called from
// any thread, or never (a wrong invoke key, a frame URL that is not a URL, a subframe).
void handle_posted_message(std::string_view text, std::string_view frame_url, const DispatchTarget& target,
                           Dispatcher& dispatcher, std::function<void(PageAnswer script)> evaluate,
                           PostingFrame frame = PostingFrame::Main);

}  // namespace vantoro
