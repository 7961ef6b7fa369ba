#pragma once
// The ipc scheme endpoint: a scheme request becomes a typed bridge request or a 500
// answer, and dispatch's answer becomes the scheme's HTTP answer.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/dispatch.h"
#include "bridge/input_limits.h"
#include "bridge/request.h"
#include "bridge/responder.h"
#include "support/result.h"

namespace vantoro {

struct IpcRequest {
    std::string method;
    std::string path;  // as in the URL, still percent-encoded
    HeaderList headers;
    std::string body;
};

struct IpcAnswer {
    // A refusal the page must not tell apart from an endpoint that cannot be reached: the
    // back end fails the request as a network error, with no status, headers or body.
    bool network_failure = false;
    int status = 200;
    HeaderList headers;
    std::string body;
};

enum class IpcBodyKind { Raw, Json, Unsupported };

// A POST whose headers passed every check, the invoke key included; its body is still to
// be read.
struct IpcCallHead {
    BridgeRequest request;  // everything but the body
    IpcBodyKind kind = IpcBodyKind::Raw;
    std::string content_type;  // as named, for the unsupported-type message
};

// The header steps of a POST (command, key header, Origin, the two ids, content type),
// stopping at the first failure. The key's value is not compared here.
Result<IpcCallHead> parse_ipc_head(const IpcRequest& request);
// The body step: over the size cap, nested past the depth cap, not JSON or of an
// unsupported type fails like a parse error.
Result<BridgeRequest> parse_ipc_body(IpcCallHead head, std::string_view body);
// Both, for a request read whole (tests, fuzzing).
Result<BridgeRequest> parse_ipc_request(const IpcRequest& request);

IpcAnswer ipc_answer(const BridgeResponse& response);
IpcAnswer ipc_text_answer(int status, std::string message);
IpcAnswer ipc_preflight_answer();
IpcAnswer ipc_network_failure();
// The 500 answer of a body that passes kMaxRequestBytes; the reader stops there.
IpcAnswer ipc_body_too_large();
// Whether a body of this many bytes so far may still be read on.
bool ipc_body_fits(std::size_t bytes);

// The answer due before the body is read (preflight, 405, the web view gone), or none
// when the request goes on to parsing.
std::optional<IpcAnswer> ipc_early_answer(std::string_view method, bool target_present);

// Everything decided before a byte of the body is read, in this order: the method, the
// web view, the headers, then the invoke key (a wrong one is refused as a network
// failure, and logged). The head, or the answer to send now.
using IpcHeadCheck = std::variant<IpcCallHead, IpcAnswer>;
IpcHeadCheck check_ipc_head(const IpcRequest& request, bool target_present, Dispatcher& dispatcher);

// A call ready for dispatch, or the 500 answer of its parse failure (built where the
// parse ran: a JSON parser's message can quote megabytes of the body).
using ParsedIpcCall = std::variant<BridgeRequest, IpcAnswer>;
ParsedIpcCall parse_ipc_call(IpcCallHead head, std::string_view body);

// The rest after parsing: the 500 answer, or dispatch with its answer mapped. Every
// request gets exactly one send: one the dispatcher drops unanswered (a wrong key, a
// handler that never answers) gets the network failure, so the engine never holds it.
void dispatch_ipc_request(ParsedIpcCall parsed, const DispatchTarget& target, Dispatcher& dispatcher,
                          std::function<void(IpcAnswer)> send);

// Reads the body for check_ipc_head's caller: the bytes, or none once they pass the cap
// (the reader stops there and reads no further).
using IpcBodyRead = std::function<std::optional<std::string>()>;

// The whole endpoint, the body read only once the head has passed. target is null when
// the registering web view is gone. send is called exactly once, from any thread.
void handle_ipc_request(const IpcRequest& head, const IpcBodyRead& read_body, const DispatchTarget* target,
                        Dispatcher& dispatcher, std::function<void(IpcAnswer)> send);
// The same for a request read whole.
void handle_ipc_request(const IpcRequest& request, const DispatchTarget* target, Dispatcher& dispatcher,
                        std::function<void(IpcAnswer)> send);

}  // namespace vantoro
