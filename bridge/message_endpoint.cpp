/*
 * Handles bridge calls that arrive as posted JSON text and renders their answers for the page. A
 * message is parsed into either a call or a console.error script, then dispatched with the frame's
 * URL as its origin. The response comes back through the responder's callback, where
 * callback_answer picks the callback or error id and writes the value as a JavaScript expression.
 * Parsing and dispatching are separate steps that share no state, so a caller can run them apart;
 * handle_posted_message chains them.
 */
#include "bridge/message_endpoint.h"

#include <cstdio>

#include "bridge/input_limits.h"
#include "support/ascii.h"
#include "support/diagnostics.h"
#include "support/json_literal.h"
#include "support/utf8.h"

namespace vantoro {
namespace {

Result<std::uint32_t> id_field(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) return make_error(std::string("missing field ") + name);
    // Read as 64 bits so that the range is checked before narrowing: 4294967295 passes, 4294967296
    // does not. Negative numbers and floats such as 1.0 fail the type test.
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 0xFFFFFFFFull)
        return make_error(std::string("field ") + name + " must be an unsigned 32-bit number");
    return static_cast<std::uint32_t>(it->get<std::uint64_t>());
}

Result<std::string> string_field(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    if (it == object.end()) return make_error("missing field " + std::string(name));
    if (!it->is_string()) return make_error("field " + std::string(name) + " must be a string");
    return it->get<std::string>();
}

}  // namespace

static std::string too_long_message() {
    return "the message is longer than " + std::to_string(kMaxRequestBytes) + " bytes";
}

// Fields are checked in a fixed order and the first failure decides the message. The size test
// comes first because parse_bounded_json leaves it to its caller. The key must be present as a
// string, but its value is not compared here.
Result<PostedMessage> parse_posted_message(std::string_view text) {
    if (!request_size_fits(text.size())) return make_error(too_long_message());
    Result<nlohmann::json> parsed = parse_bounded_json(text);
    if (!parsed) return parsed.error();
    nlohmann::json root = std::move(*parsed);
    if (!root.is_object()) return make_error("the message must be a JSON object");
    PostedMessage out;
    Result<std::string> cmd = string_field(root, "cmd");
    if (!cmd) return cmd.error();
    out.cmd = std::move(*cmd);
    Result<std::uint32_t> callback = id_field(root, "callback");
    if (!callback) return callback.error();
    out.callback = *callback;
    Result<std::uint32_t> error = id_field(root, "error");
    if (!error) return error.error();
    out.error = *error;
    // Optional: without it out.payload keeps its default, while an explicit null is moved in like
    // any other value.
    if (auto it = root.find("payload"); it != root.end()) out.payload = std::move(*it);
    // For options and the fields inside it null counts as absent, but any other wrong type refuses
    // the whole message.
    if (auto it = root.find("options"); it != root.end() && !it->is_null()) {
        if (!it->is_object()) return make_error("field options must be an object");
        if (auto headers = it->find("headers"); headers != it->end() && !headers->is_null()) {
            if (!headers->is_object()) return make_error("field options.headers must be an object");
            for (const auto& [name, value] : headers->items()) {
                if (!value.is_string()) return make_error("header " + name + " must be a string");
                out.headers.add(name, value.get<std::string>());
            }
        }
        if (auto blocked = it->find("customProtocolIpcBlocked"); blocked != it->end() && !blocked->is_null()) {
            if (!blocked->is_boolean()) return make_error("field options.customProtocolIpcBlocked must be a boolean");
            out.custom_protocol_ipc_blocked = blocked->get<bool>();
        }
    }
    Result<std::string> key = string_field(root, kInvokeKeyField);
    if (!key) return key.error();
    out.invoke_key = std::move(*key);
    return out;
}

// Escapes text so that evaluating the literal gives the same string back, except that each invalid
// UTF-8 byte becomes U+FFFD. Backslashes must be doubled: the JSON escape \n would otherwise turn
// into a raw line break before JSON.parse sees it.
std::string js_single_quoted_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out.push_back('\'');
    char hex[8];
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '\\': out += "\\\\"; break;
                case '\'': out += "\\'"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default:
                    if (is_ascii_control(c)) {
                        // A tab becomes \x09. The four characters and the terminator fit the
                        // buffer.
                        std::snprintf(hex, sizeof hex, "\\x%02X", c);
                        out += hex;
                    } else {
                        out.push_back(static_cast<char>(c));
                    }
            }
            ++i;
            continue;
        }
        const Utf8Sequence seq = decode_utf8(text, i);
        // A length of zero marks an invalid sequence. Stepping over just one byte lets decoding
        // pick up again at the next valid character.
        if (seq.length == 0) {
            out += "\\uFFFD";
            ++i;
        } else if (seq.code_point == 0x2028 || seq.code_point == 0x2029) {
            // Line terminators would end the literal in engines before ES2019.
            out += seq.code_point == 0x2028 ? "\\u2028" : "\\u2029";
            i += seq.length;
        } else {
            out.append(text.substr(i, seq.length));
            i += seq.length;
        }
    }
    out.push_back('\'');
    return out;
}

std::string render_console_error(std::string_view message) {
    // The message can quote page text, so it goes in as a JSON literal and cannot end the call
    // early.
    return "console.error(" + json_literal(std::string(message)) + ")";
}

// The value must be a complete JavaScript expression, since it is placed in a script unquoted.
// JSON text already is one, bytes become an array of numbers, and an error body is passed on as it
// stands.
CallbackAnswer callback_answer(const BridgeResponse& response, std::uint32_t callback, std::uint32_t error,
                               std::size_t max_literal) {
    CallbackAnswer answer{callback, {}};
    std::string& value = answer.value;
    switch (response.kind) {
        case BridgeResponse::Kind::Json: {
            const std::string& text = response.body;
            // The size test also guards front() against an empty body. Long strings and numbers
            // stay plain text; only objects and arrays are worth wrapping in JSON.parse.
            if (text.size() > kJsonParseThreshold && (text.front() == '{' || text.front() == '[')) {
                std::string literal = js_single_quoted_literal(text);
                // Escaping can make the literal much longer than the text. Once it reaches
                // max_literal the unescaped JSON is used directly, which is the same value as an
                // expression.
                value = literal.size() < max_literal ? "JSON.parse(" + literal + ")" : text;
            } else {
                value = text;
            }
            break;
        }
        case BridgeResponse::Kind::Bytes: {
            // Four characters per byte is the worst case ("255,"), plus the brackets.
            value.reserve(response.body.size() * 4 + 2);
            value.push_back('[');
            for (std::size_t i = 0; i < response.body.size(); ++i) {
                if (i) value.push_back(',');
                // The cast keeps bytes above 127 positive: 0xFF is written as 255, not -1 where
                // char is signed.
                value += std::to_string(static_cast<unsigned char>(response.body[i]));
            }
            value.push_back(']');
            break;
        }
        case BridgeResponse::Kind::Error:
            answer.id = error;
            value = response.body;
            break;
    }
    return answer;
}

std::string render_run_callback(const BridgeResponse& response, std::uint32_t callback, std::uint32_t error,
                                std::size_t max_literal) {
    const CallbackAnswer answer = callback_answer(response, callback, error, max_literal);
    // A batch of one, so single and grouped answers share one rendering.
    return render_answers(std::span(&answer, 1));
}

// Refuses only known subframes. A frame the engine cannot identify is let through, and
// dispatch_posted_message treats it more strictly when its text is unreadable.
bool accept_post(PostingFrame frame) { return frame != PostingFrame::Subframe; }

void handle_posted_message(std::string_view text, std::string_view frame_url, const DispatchTarget& target,
                           Dispatcher& dispatcher, std::function<void(PageAnswer script)> evaluate,
                           PostingFrame frame) {
    // Tested before parsing so that a subframe's text costs no work. The dispatch step repeats the
    // test for callers that parse on their own.
    if (!accept_post(frame)) return;
    dispatch_posted_message(parse_posted_call(text), frame_url, target, dispatcher, std::move(evaluate), frame);
}

// A parse failure comes back as a ready script in the variant's string alternative, so dispatching
// needs no separate error path.
ParsedPostedCall parse_posted_call(std::string_view text) {
    Result<PostedMessage> message = parse_posted_message(text);
    if (!message) return render_console_error(message.error().message);
    return std::move(message).value();
}

ParsedPostedCall posted_message_too_long() { return render_console_error(too_long_message()); }

// The argument is a lower bound on the length, so false is final but true is not:
// parse_posted_message still checks the exact size.
bool posted_message_may_fit(std::size_t at_least_bytes) { return request_size_fits(at_least_bytes); }

void dispatch_posted_message(ParsedPostedCall parsed, std::string_view frame_url, const DispatchTarget& target,
                             Dispatcher& dispatcher, std::function<void(PageAnswer script)> evaluate,
                             PostingFrame frame) {
    if (!accept_post(frame)) return;
    if (std::string* script = std::get_if<std::string>(&parsed)) {
        // Only the main frame hears about its unreadable post: a frame the engine does not
        // name may be a subframe, and its text must not become a script in the top page.
        if (frame == PostingFrame::Main) return evaluate(std::move(*script));
        report_diagnostic("unreadable-posted-message", "vantoro: ignored a posted message that is not a bridge call");
        return;
    }
    PostedMessage* message = &std::get<PostedMessage>(parsed);
    Result<Url> origin = parse_url_remembering_last(frame_url);
    // A frame URL that does not parse leaves no origin to check permissions against, so the call
    // is dropped without an answer.
    if (!origin) return;
    BridgeRequest request;
    request.command = std::move(message->cmd);
    request.callback = message->callback;
    request.error = message->error;
    request.origin = std::move(*origin);
    request.body = std::move(message->payload);
    request.headers = std::move(message->headers);
    request.invoke_key = std::move(message->invoke_key);
    // Copied out first, because request is moved into dispatch and the callback needs both ids
    // when the response arrives.
    const std::uint32_t callback = request.callback, error = request.error;
    dispatcher.dispatch(target, std::move(request),
                        BridgeResponder([evaluate = std::move(evaluate), callback, error](BridgeResponse response) {
                            evaluate(callback_answer(response, callback, error));
                        }));
}

}  // namespace vantoro
