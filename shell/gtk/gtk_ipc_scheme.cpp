// The ipc scheme on WebKitGTK: a request's head goes to the web view's controller, its body
// is read under the core's cap, and the answer goes back through the scheme record.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/ipc_request.h"
#include "bridge/request_work.h"
#include "bridge/scripts.h"
#include "shell/gtk/gtk_scheme_request.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
namespace {

IpcRequest ipc_scheme_request(WebKitURISchemeRequest* request) {
    IpcRequest out;
    out.method = scheme_request_method(request);
    if (out.method.empty()) out.method = "GET";
    const char* path = webkit_uri_scheme_request_get_path(request);
    out.path = path ? path : "";
    out.headers = scheme_request_headers(request);
    return out;
}

// One POST whose headers passed: its body is read into the core's IpcBody until that says
// stop, then handed to the controller. The body stream is the engine's own object, so it
// is read only here on the main thread.
struct IpcCall {
    std::shared_ptr<WebViewRecord> record;
    LiveRequests::Id token = 0;
    IpcCallHead head;
    GObjectPtr<GInputStream> stream;
    IpcBody body;
    std::string buffer;  // of the piece being read
};

std::function<void(SchemeAnswer)> ipc_sender(const std::shared_ptr<SchemeRequests>& requests, LiveRequests::Id token) {
    auto respond = std::make_shared<SchemeResponder>(requests->responder(token));
    return [respond](SchemeAnswer answer) { std::move(*respond)(std::move(answer)); };
}

void body_read(std::shared_ptr<IpcCall> call) {
    call->stream.reset();  // released here, on the main thread
    call->record->controller().ipc_body(std::move(call->head), std::move(call->body),
                                        ipc_sender(call->record->ipc_requests(), call->token));
}

void read_rest(std::shared_ptr<IpcCall> call);

void on_piece_read(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<IpcCall>> box(static_cast<std::shared_ptr<IpcCall>*>(data));
    std::shared_ptr<IpcCall> call = std::move(*box);
    const gssize n = g_input_stream_read_finish(call->stream.get(), result, nullptr);
    if (n <= 0 || !call->body.add(std::string_view(call->buffer.data(), static_cast<std::size_t>(n))))
        return body_read(std::move(call));
    read_rest(std::move(call));
}

// One piece per main-loop turn, so a huge body never holds the loop for long.
void read_rest(std::shared_ptr<IpcCall> call) {
    call->buffer.resize(kBodyReadChunk);
    GInputStream* stream = call->stream.get();
    char* buffer = call->buffer.data();
    g_input_stream_read_async(stream, buffer, kBodyReadChunk, G_PRIORITY_DEFAULT, nullptr, on_piece_read,
                              new std::shared_ptr<IpcCall>(std::move(call)));
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
    const std::shared_ptr<WebViewRecord>& record = static_cast<RecordShare*>(data)->record;
    const bool present = static_cast<bool>(record->acquire());
    const LiveRequests::Id token = record->ipc_requests()->start(request);
    // Method, web view, headers and key are settled before a byte of the body is read.
    IpcHeadCheck checked = record->controller().ipc_head(ipc_scheme_request(request), present);
    if (SchemeAnswer* answer = std::get_if<SchemeAnswer>(&checked))
        return ipc_sender(record->ipc_requests(), token)(std::move(*answer));
    auto call = std::make_shared<IpcCall>();
    call->head = std::move(std::get<IpcCallHead>(checked));
    call->record = record;
    call->token = token;
    call->stream = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    if (!call->stream) return body_read(std::move(call));
    // An ordinary body is read at once; a larger one piece by piece. One buffer for the
    // reads: a fresh 16 KiB piece each time cost more than the call.
    static std::array<char, 16384> buffer;
    while (call->body.read_at_once()) {
        const gssize n = g_input_stream_read(call->stream.get(), buffer.data(), buffer.size(), nullptr, nullptr);
        if (n <= 0 || !call->body.add(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return body_read(std::move(call));
    }
    read_rest(std::move(call));
}

}  // namespace

void install_ipc_scheme(WebViewHost& host) {
    register_scheme(host.context, kIpcScheme, on_ipc_request, new RecordShare{host.record}, free_record_share);
}

}  // namespace vantoro::gtk
