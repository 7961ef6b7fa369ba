#pragma once
// The ipc scheme endpoint: a scheme request becomes a typed bridge request or a 500
// answer, and dispatch's answer becomes the scheme's HTTP answer.
#include <functional>
#include <string>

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

// The whole endpoint. target is null when the registering web view is gone. send may be
// called from any thread, or never (a request with a wrong invoke key).
void handle_ipc_request(const IpcRequest& request, const DispatchTarget* target, Dispatcher& dispatcher,
                        std::function<void(IpcAnswer)> send);

}  // namespace vantoro
