#pragma once
// The ipc scheme endpoint: a scheme request becomes a typed bridge request or a 500
// answer, and dispatch's answer becomes the scheme's HTTP answer.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/dispatch.h"
#include "bridge/request.h"
#include "bridge/responder.h"
#include "support/result.h"

namespace vantoro {

struct IpcRequest {
    std::string method;
    std::string path;  // as in the URL, still percent-encoded
    BridgeHeaders headers;
    std::string body;
};

struct IpcAnswer {
    int status = 200;
    BridgeHeaders headers;
    std::string body;
};

// The parse steps of a POST, stopping at the first failure (whose message is the
// 500 answer's body).
Result<BridgeRequest> parse_ipc_request(const IpcRequest& request);

IpcAnswer ipc_answer(const BridgeResponse& response);
IpcAnswer ipc_text_answer(int status, std::string message);
IpcAnswer ipc_preflight_answer();

// The answer due before the body is read (preflight, 405, the web view gone), or none
// when the request goes on to parsing.
std::optional<IpcAnswer> ipc_early_answer(std::string_view method, bool target_present);

// A call ready for dispatch, or the 500 answer of its parse failure (built where the
// parse ran: a JSON parser's message can quote megabytes of the body).
using ParsedIpcCall = std::variant<BridgeRequest, IpcAnswer>;
ParsedIpcCall parse_ipc_call(const IpcRequest& request);

// The rest after parsing: the 500 answer, or dispatch with its answer mapped.
void dispatch_ipc_request(ParsedIpcCall parsed, const DispatchTarget& target, Dispatcher& dispatcher,
                          std::function<void(IpcAnswer)> send);

// The whole endpoint. target is null when the registering web view is gone. send may be
// called from any thread, or never (a request with a wrong invoke key).
void handle_ipc_request(const IpcRequest& request, const DispatchTarget* target, Dispatcher& dispatcher,
                        std::function<void(IpcAnswer)> send);

}  // namespace vantoro
