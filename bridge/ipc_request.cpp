/*
 * Turns a scheme request into a bridge request in two steps, and the bridge's response back into a
 * scheme answer. check_ipc_head settles the method, target, headers and invoke key; parse_ipc_call
 * then adds the body to the resulting head, and dispatch_ipc_request passes the call to the
 * dispatcher. When the head or body step fails, its variant holds a finished SchemeAnswer in place
 * of the call. IpcBody gathers the body's pieces and enforces the size cap.
 */
#include "bridge/ipc_request.h"

#include <algorithm>
#include <memory>

#include "bridge/channels.h"
#include "bridge/request_work.h"
#include "support/ascii.h"
#include "support/percent_encoding.h"
#include "support/utf8.h"

namespace vantoro {
namespace {

// Absent, not printable, "*/*" or octet-stream: raw bytes. Parameters are ignored.
IpcBodyKind body_kind(const std::string* header, std::string& essence) {
    if (!header || !is_printable_ascii(*header)) return IpcBodyKind::Raw;
    // "Application/JSON; charset=utf-8" is cut at the semicolon and compared without case, giving
    // Json. With no semicolon, find returns npos and substr keeps the whole value.
    std::string_view type = trim_header_whitespace(std::string_view(*header).substr(0, header->find(';')));
    essence.assign(type);
    if (type == "*/*" || ascii_iequals(type, "application/octet-stream")) return IpcBodyKind::Raw;
    if (ascii_iequals(type, "application/json")) return IpcBodyKind::Json;
    return IpcBodyKind::Unsupported;
}

Result<std::uint32_t> id_header(const HeaderList& headers, std::string_view name, std::string_view role) {
    const std::string* value = headers.find(name);
    if (!value) return make_error("missing " + std::string(name) + " header");
    if (!is_printable_ascii(*value)) return make_error("the " + std::string(role) + " header value must be a string");
    const std::optional<std::uint32_t> id = parse_u32(*value);
    if (!id) return make_error("the " + std::string(role) + " header value must be a numeric string");
    return *id;
}

// Without these headers a page on another origin could read neither the answer nor
// kResponseHeader, which tells success from error.
void add_cors(SchemeAnswer& answer) {
    answer.headers.set("Access-Control-Allow-Origin", "*");
    answer.headers.set("Access-Control-Expose-Headers", std::string(kResponseHeader));
}

}  // namespace

Result<IpcCallHead> parse_ipc_head(const IpcRequest& in) {
    IpcCallHead head;
    BridgeRequest& out = head.request;
    head.kind = body_kind(in.headers.find("Content-Type"), head.content_type);

    std::string_view path = in.path;
    // The slash is dropped before decoding, so an encoded one stays in the command.
    // "/plugin%3Awebview%7Cprint" becomes "plugin:webview|print", the form split_command expects.
    // Decoding can yield arbitrary bytes, hence the UTF-8 repair afterwards.
    if (path.starts_with('/')) path.remove_prefix(1);
    out.command = utf8_lossy(percent_decode(path));

    const std::string* key = in.headers.find(kInvokeKeyHeader);
    if (!key) return make_error("missing " + std::string(kInvokeKeyHeader) + " header");
    if (!is_printable_ascii(*key)) return make_error("the invoke key header value must be a string");
    out.invoke_key = *key;

    const std::string* origin = in.headers.find("Origin");
    if (!origin) return make_error("missing Origin header");
    if (!is_printable_ascii(*origin)) return make_error("Origin header value must be a string");
    Result<Url> url = parse_url_remembering_last(*origin);
    if (!url) return make_error("Origin header is not a valid URL");
    out.origin = std::move(*url);

    Result<std::uint32_t> callback = id_header(in.headers, kCallbackHeader, "callback");
    if (!callback) return callback.error();
    out.callback = *callback;
    Result<std::uint32_t> error = id_header(in.headers, kErrorHeader, "error");
    if (!error) return error.error();
    out.error = *error;
    out.headers = in.headers;
    return head;
}

Result<BridgeRequest> parse_ipc_body(IpcCallHead head, std::string_view body) {
    BridgeRequest& out = head.request;
    if (head.kind == IpcBodyKind::Unsupported)
        return make_error("content type " + head.content_type + " is not implemented");
    if (head.kind == IpcBodyKind::Raw) {
        out.body = Bytes(body.begin(), body.end());
    } else if (body.empty()) {
        // Empty text is not valid JSON, so a call without arguments becomes an empty object
        // instead of a parse error.
        out.body = nlohmann::json::object();
    } else {
        Result<nlohmann::json> parsed = parse_bounded_json(body);
        if (!parsed) return parsed.error();
        out.body = std::move(*parsed);
    }
    // out refers into head, so without the move the whole request, body included, would be copied.
    return std::move(out);
}

// The status is 200 even for a refused command: the outcome travels in kResponseHeader. Error
// statuses are left to requests that fail before dispatch.
SchemeAnswer ipc_answer(const BridgeResponse& response) {
    SchemeAnswer answer;
    answer.status = 200;
    answer.headers.set(kResponseHeader, response.ok() ? "ok" : "error");
    answer.headers.set("Content-Type",
                       response.kind == BridgeResponse::Kind::Bytes ? "application/octet-stream" : "application/json");
    answer.body = response.body;
    add_cors(answer);
    return answer;
}

SchemeAnswer ipc_text_answer(std::uint16_t status, std::string message) {
    SchemeAnswer answer;
    answer.status = status;
    answer.headers.set("Content-Type", "text/plain");
    answer.body = std::move(message);
    add_cors(answer);
    return answer;
}

SchemeAnswer ipc_preflight_answer() {
    SchemeAnswer answer;
    answer.headers.set("Access-Control-Allow-Headers", "*");
    add_cors(answer);
    return answer;
}

SchemeAnswer ipc_network_failure() {
    SchemeAnswer answer;
    answer.network_failure = true;
    answer.status = 0;
    return answer;
}

SchemeAnswer ipc_body_too_large() {
    return ipc_text_answer(500, "the request body is larger than " + std::to_string(kMaxRequestBytes) + " bytes");
}

bool IpcBody::add(std::string_view bytes) {
    if (over_cap_) return false;
    // The piece that breaks the cap is still counted: 2,097,000 bytes held plus 200 more makes
    // 2,097,200, over the 2,097,152 allowed. Later calls return at once, so size_ stays there.
    size_ += bytes.size();
    if (!request_size_fits(size_)) {
        over_cap_ = true;
        pieces_ = {};  // nothing of a refused body is kept
        return false;
    }
    if (!bytes.empty()) pieces_.emplace_back(bytes);
    return true;
}

bool IpcBody::read_at_once() const { return !parse_off_main(size_); }

std::optional<SchemeAnswer> ipc_early_answer(std::string_view method, bool target_present) {
    // Preflight comes first, so it is answered even when the web view is gone.
    if (method == "OPTIONS") return ipc_preflight_answer();
    if (method != "POST") return ipc_text_answer(405, "only POST and OPTIONS are allowed");
    if (!target_present) return ipc_text_answer(500, "failed to acquire webview reference");
    return std::nullopt;
}

IpcHeadCheck check_ipc_head(const IpcRequest& request, bool target_present, Dispatcher& dispatcher) {
    if (std::optional<SchemeAnswer> early = ipc_early_answer(request.method, target_present)) return std::move(*early);
    Result<IpcCallHead> head = parse_ipc_head(request);
    if (!head) return ipc_text_answer(500, head.error().message);
    // Checked last, so a malformed head gets its 500 text whatever the key, and is not logged as a
    // wrong key. Dispatcher::dispatch checks the key again, so it must stay in the request.
    if (!dispatcher.admit(head->request.invoke_key)) return ipc_network_failure();
    return std::move(*head);
}

ParsedIpcCall parse_ipc_call(IpcCallHead head, std::string_view body) {
    Result<BridgeRequest> parsed = parse_ipc_body(std::move(head), body);
    if (!parsed) return ipc_text_answer(500, parsed.error().message);
    return std::move(parsed).value();
}

namespace {

// Sends what the responder was given, or the network failure when it is dropped unanswered.
class IpcReply {
public:
    explicit IpcReply(std::function<void(SchemeAnswer)> send) : send_(std::move(send)) {}
    // Runs when the last holder of the reply lets go. A handler may therefore keep its responder
    // and answer later; the failure goes out only once nobody can answer any more.
    ~IpcReply() {
        if (send_) send_(ipc_network_failure());
    }
    // A copy would carry its own send_, and its destructor would answer the request a second time.
    IpcReply(const IpcReply&) = delete;
    IpcReply& operator=(const IpcReply&) = delete;
    void send(SchemeAnswer answer) {
        std::function<void(SchemeAnswer)> send = std::move(send_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly;
        // otherwise the destructor might send again. Clearing it before the call also covers a
        // send that throws. This makes send a one-time call, as invoking an empty std::function
        // throws.
        send_ = nullptr;
        send(std::move(answer));
    }

private:
    std::function<void(SchemeAnswer)> send_;
};

}  // namespace

void dispatch_ipc_request(ParsedIpcCall parsed, const DispatchTarget& target, Dispatcher& dispatcher,
                          std::function<void(SchemeAnswer)> send) {
    if (SchemeAnswer* failed = std::get_if<SchemeAnswer>(&parsed)) return send(std::move(*failed));
    // Copies of the lambda below share this one reply, so dropping one copy does not trigger the
    // failure answer while another remains.
    auto reply = std::make_shared<IpcReply>(std::move(send));
    dispatcher.dispatch(target, std::move(std::get<BridgeRequest>(parsed)),
                        BridgeResponder([reply](BridgeResponse response) { reply->send(ipc_answer(response)); }));
}

}  // namespace vantoro
