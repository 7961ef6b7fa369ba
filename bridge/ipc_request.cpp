#include "bridge/ipc_request.h"

#include <algorithm>

#include "bridge/channels.h"
#include "support/percent_encoding.h"

namespace vantoro {
namespace {

bool printable(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

enum class BodyKind { Raw, Json, Unsupported };

// Absent, not printable, "*/*" or octet-stream: raw bytes. Parameters are ignored.
BodyKind body_kind(const std::string* header, std::string& essence) {
    if (!header || !printable(*header)) return BodyKind::Raw;
    std::string_view type = trim(std::string_view(*header).substr(0, header->find(';')));
    essence.assign(type);
    if (type == "*/*" || ascii_iequals(type, "application/octet-stream")) return BodyKind::Raw;
    if (ascii_iequals(type, "application/json")) return BodyKind::Json;
    return BodyKind::Unsupported;
}

Result<std::uint32_t> id_header(const BridgeHeaders& headers, std::string_view name, std::string_view role) {
    const std::string* value = headers.find(name);
    if (!value) return make_error("missing " + std::string(name) + " header");
    if (!printable(*value)) return make_error("the " + std::string(role) + " header value must be a string");
    const std::optional<std::uint32_t> id = parse_u32(*value);
    if (!id) return make_error("the " + std::string(role) + " header value must be a numeric string");
    return *id;
}

void add_cors(IpcAnswer& answer) {
    answer.headers.set("Access-Control-Allow-Origin", "*");
    answer.headers.set("Access-Control-Expose-Headers", std::string(kResponseHeader));
}

}  // namespace

Result<BridgeRequest> parse_ipc_request(const IpcRequest& in) {
    BridgeRequest out;
    std::string essence;
    const BodyKind kind = body_kind(in.headers.find("Content-Type"), essence);

    std::string_view path = in.path;
    if (path.starts_with('/')) path.remove_prefix(1);
    out.command = utf8_lossy(percent_decode(path));

    const std::string* key = in.headers.find(kInvokeKeyHeader);
    if (!key) return make_error("missing " + std::string(kInvokeKeyHeader) + " header");
    if (!printable(*key)) return make_error("the invoke key header value must be a string");
    out.invoke_key = *key;

    const std::string* origin = in.headers.find("Origin");
    if (!origin) return make_error("missing Origin header");
    if (!printable(*origin)) return make_error("Origin header value must be a string");
    Result<Url> url = parse_url_remembering_last(*origin);
    if (!url) return make_error("Origin header is not a valid URL");
    out.origin = std::move(*url);

    Result<std::uint32_t> callback = id_header(in.headers, kCallbackHeader, "callback");
    if (!callback) return callback.error();
    out.callback = *callback;
    Result<std::uint32_t> error = id_header(in.headers, kErrorHeader, "error");
    if (!error) return error.error();
    out.error = *error;

    switch (kind) {
        case BodyKind::Raw:
            out.body = Bytes(in.body.begin(), in.body.end());
            break;
        case BodyKind::Json:
            if (in.body.empty()) {
                out.body = nlohmann::json::object();
            } else {
                nlohmann::json parsed;
                try {
                    parsed = nlohmann::json::parse(in.body);
                } catch (const nlohmann::json::exception& e) {
                    return make_error(e.what());
                }
                out.body = std::move(parsed);
            }
            break;
        case BodyKind::Unsupported:
            return make_error("content type " + essence + " is not implemented");
    }
    out.headers = in.headers;
    return out;
}

IpcAnswer ipc_answer(const BridgeResponse& response) {
    IpcAnswer answer;
    answer.status = 200;
    answer.headers.set(kResponseHeader, response.ok() ? "ok" : "error");
    answer.headers.set("Content-Type",
                       response.kind == BridgeResponse::Kind::Bytes ? "application/octet-stream" : "application/json");
    answer.body = response.body;
    add_cors(answer);
    return answer;
}

IpcAnswer ipc_text_answer(int status, std::string message) {
    IpcAnswer answer;
    answer.status = status;
    answer.headers.set("Content-Type", "text/plain");
    answer.body = std::move(message);
    add_cors(answer);
    return answer;
}

IpcAnswer ipc_preflight_answer() {
    IpcAnswer answer;
    answer.headers.set("Access-Control-Allow-Headers", "*");
    add_cors(answer);
    return answer;
}

std::optional<IpcAnswer> ipc_early_answer(std::string_view method, bool target_present) {
    if (method == "OPTIONS") return ipc_preflight_answer();
    if (method != "POST") return ipc_text_answer(405, "only POST and OPTIONS are allowed");
    if (!target_present) return ipc_text_answer(500, "failed to acquire webview reference");
    return std::nullopt;
}

ParsedIpcCall parse_ipc_call(const IpcRequest& request) {
    Result<BridgeRequest> parsed = parse_ipc_request(request);
    if (!parsed) return ipc_text_answer(500, parsed.error().message);
    return std::move(parsed).value();
}

void dispatch_ipc_request(ParsedIpcCall parsed, const DispatchTarget& target, Dispatcher& dispatcher,
                          std::function<void(IpcAnswer)> send) {
    if (IpcAnswer* failed = std::get_if<IpcAnswer>(&parsed)) return send(std::move(*failed));
    dispatcher.dispatch(target, std::move(std::get<BridgeRequest>(parsed)),
                        BridgeResponder([send = std::move(send)](BridgeResponse response) { send(ipc_answer(response)); }));
}

void handle_ipc_request(const IpcRequest& request, const DispatchTarget* target, Dispatcher& dispatcher,
                        std::function<void(IpcAnswer)> send) {
    if (std::optional<IpcAnswer> early = ipc_early_answer(request.method, target != nullptr))
        return send(std::move(*early));
    dispatch_ipc_request(parse_ipc_call(request), *target, dispatcher, std::move(send));
}

}  // namespace vantoro
