#pragma once
// The ipc scheme endpoint's steps: a scheme request becomes a typed bridge request or a
// 500 answer, and dispatch's answer becomes the scheme's answer. The web view's controller
// runs them in order (WebViewController::ipc_head, ipc_body).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/dispatch.h"
#include "bridge/input_limits.h"
#include "bridge/request.h"
#include "bridge/responder.h"
#include "support/result.h"
#include "support/scheme_answer.h"

namespace vantoro {

// What the endpoint checks before the body. A back end reads the body into an IpcBody
// once the head has passed; `body` is only for a request held whole (the port double).
struct IpcRequest {
    std::string method;
    std::string path;  // as in the URL, still percent-encoded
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
// The body step, for a body within the cap (IpcBody): nested past the depth cap, not JSON
// or of an unsupported type fails like a parse error.
Result<BridgeRequest> parse_ipc_body(IpcCallHead head, std::string_view body);

// The body of one call as a back end reads it from the engine: bytes go in until the core
// says stop. The one place that decides the size cap: past kMaxRequestBytes nothing more
// is kept and the call is refused.
class IpcBody {
public:
    // Keeps the bytes just read; false once the body has passed the cap: read no further.
    bool add(std::string_view bytes);
    bool over_cap() const { return over_cap_; }
    std::size_t size() const { return size_; }
    // Whether a reader may go on reading where it is: past this size it reads one piece
    // per main-loop turn, so a huge body never holds the loop for long.
    bool read_at_once() const;
    std::vector<std::string>& pieces() { return pieces_; }

private:
    std::vector<std::string> pieces_;  // joined where they are parsed
    std::size_t size_ = 0;
    bool over_cap_ = false;
};

SchemeAnswer ipc_answer(const BridgeResponse& response);
SchemeAnswer ipc_text_answer(std::uint16_t status, std::string message);
SchemeAnswer ipc_preflight_answer();
SchemeAnswer ipc_network_failure();
// The 500 answer of a body that passes kMaxRequestBytes; the reader stops there.
SchemeAnswer ipc_body_too_large();

// The answer due before the body is read (preflight, 405, the web view gone), or none
// when the request goes on to parsing.
std::optional<SchemeAnswer> ipc_early_answer(std::string_view method, bool target_present);

// Everything decided before a byte of the body is read, in this order: the method, the
// web view, the headers, then the invoke key (a wrong one is refused as a network
// failure, and logged). The head, or the answer to send now.
using IpcHeadCheck = std::variant<IpcCallHead, SchemeAnswer>;
IpcHeadCheck check_ipc_head(const IpcRequest& request, bool target_present, Dispatcher& dispatcher);

// A call ready for dispatch, or the 500 answer of its parse failure (built where the
// parse ran: a JSON parser's message can quote megabytes of the body).
using ParsedIpcCall = std::variant<BridgeRequest, SchemeAnswer>;
ParsedIpcCall parse_ipc_call(IpcCallHead head, std::string_view body);

// The rest after parsing: the 500 answer, or dispatch with its answer mapped. Every
// request gets exactly one send: one the dispatcher drops unanswered (a wrong key, a
// handler that never answers) gets the network failure, so the engine never holds it.
void dispatch_ipc_request(ParsedIpcCall parsed, const DispatchTarget& target, Dispatcher& dispatcher,
                          std::function<void(SchemeAnswer)> send);

}  // namespace vantoro
