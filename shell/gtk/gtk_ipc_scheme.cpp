// The ipc scheme on WebKitGTK: a request's head goes to the bridge core, its body is read
// under the core's cap, and the answer goes back through the scheme record.
#include <array>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bridge/ipc_request.h"
#include "bridge/scripts.h"
#include "shell/gtk/gtk_bridge_view.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
namespace {

IpcRequest ipc_scheme_request(WebKitURISchemeRequest* request) {
    IpcRequest out;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    out.method = method ? method : "GET";
    const char* path = webkit_uri_scheme_request_get_path(request);
    out.path = path ? path : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name;
        const char* value;
        while (soup_message_headers_iter_next(&iter, &name, &value)) out.headers.add(name, value);
    }
    return out;
}

// One POST whose headers passed: its body is read in pieces up to the cap, then parsed
// and dispatched. The body stream is the engine's own object, so it is read only here on
// the main thread.
struct IpcCall {
    std::shared_ptr<BridgeView> view;
    std::shared_ptr<SchemeRequests> requests;  // holds the record the token belongs to
    LiveRequests::Id token = 0;
    IpcCallHead head;
    GObjectPtr<GInputStream> stream;
    std::vector<std::string> pieces;  // joined on the worker: no main-loop turn copies it all
    std::size_t size = 0;
};

std::function<void(IpcAnswer)> ipc_sender(const std::shared_ptr<SchemeRequests>& requests, LiveRequests::Id token) {
    auto respond = std::make_shared<SchemeResponder>(requests->responder(token));
    return [respond](IpcAnswer answer) { std::move(*respond)(scheme_answer(std::move(answer))); };
}

void parse_and_dispatch(std::shared_ptr<IpcCall> call) {
    call->stream.reset();
    const std::size_t size = call->size;
    std::weak_ptr<BridgeView> weak = call->view;
    std::function<void(IpcAnswer)> send = ipc_sender(call->requests, call->token);
    if (!ipc_body_fits(size)) return send(ipc_body_too_large());
    auto head = std::make_shared<IpcCallHead>(std::move(call->head));
    auto pieces = std::make_shared<std::vector<std::string>>(std::move(call->pieces));
    call.reset();  // the stream is released here, on the main thread
    parse_then<ParsedIpcCall>(
        size, work_places(),
        [head, pieces] {
            std::string body;
            body.reserve(std::accumulate(pieces->begin(), pieces->end(), std::size_t(0),
                                         [](std::size_t n, const std::string& p) { return n + p.size(); }));
            for (std::string& piece : *pieces) {
                body += piece;
                std::string().swap(piece);
            }
            return parse_ipc_call(std::move(*head), body);  // the body is freed here, not on the main thread
        },
        [weak, send](ParsedIpcCall parsed) {
            std::shared_ptr<BridgeView> view = weak.lock();
            if (!live_view(view)) return;  // the page went away while its body was parsed
            dispatch_ipc_request(std::move(parsed), view->target, view->bridge->dispatcher(), send);
        });
}

void read_rest(std::shared_ptr<IpcCall> call);

void on_piece_read(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<IpcCall>> box(static_cast<std::shared_ptr<IpcCall>*>(data));
    std::shared_ptr<IpcCall> call = std::move(*box);
    std::string& piece = call->pieces.back();
    const gssize n = g_input_stream_read_finish(call->stream.get(), result, nullptr);
    piece.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    call->size += piece.size();
    // Past the cap nothing more is read: parse_and_dispatch answers the refusal.
    if (n <= 0 || !ipc_body_fits(call->size)) {
        if (n <= 0) call->pieces.pop_back();
        return parse_and_dispatch(std::move(call));
    }
    read_rest(std::move(call));
}

// One piece per main-loop turn, so a huge body never holds the loop for long.
void read_rest(std::shared_ptr<IpcCall> call) {
    call->pieces.emplace_back(kBodyReadChunk, '\0');
    GInputStream* stream = call->stream.get();
    char* buffer = call->pieces.back().data();
    g_input_stream_read_async(stream, buffer, kBodyReadChunk, G_PRIORITY_DEFAULT, nullptr, on_piece_read,
                              new std::shared_ptr<IpcCall>(std::move(call)));
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
    std::shared_ptr<BridgeView> view = static_cast<ViewHandle*>(data)->view;
    // The view the request came from must be the one this scheme was registered for.
    WebKitWebView* requesting = webkit_uri_scheme_request_get_web_view(request);
    GObjectPtr<WebKitWebView> ours = view->acquire();
    if (!ours && requesting && webkit_web_view_get_user_content_manager(requesting) == view->content) {
        g_weak_ref_set(&view->webview, requesting);
        watch_documents(view, requesting);
        ours = view->acquire();
    }
    const bool present = static_cast<bool>(ours);
    ours.reset();

    const LiveRequests::Id token = view->requests->start(request);
    // Method, web view, headers and key are settled before a byte of the body is read.
    IpcHeadCheck checked = check_ipc_head(ipc_scheme_request(request), present, view->bridge->dispatcher());
    if (IpcAnswer* answer = std::get_if<IpcAnswer>(&checked))
        return ipc_sender(view->requests, token)(std::move(*answer));
    auto call = std::make_shared<IpcCall>();
    call->head = std::move(std::get<IpcCallHead>(checked));
    call->view = view;
    call->requests = view->requests;
    call->token = token;
    call->stream = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
    // An ordinary body is read at once; one past the inline limit is read piece by piece.
    // One buffer for the reads: a fresh 16 KiB piece each time cost more than the call.
    static std::array<char, 16384> buffer;
    while (call->stream && !parse_off_main(call->size)) {
        const gssize n = g_input_stream_read(call->stream.get(), buffer.data(), buffer.size(), nullptr, nullptr);
        if (n <= 0) return parse_and_dispatch(std::move(call));
        call->pieces.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        call->size += call->pieces.back().size();
    }
    if (!ipc_body_fits(call->size)) return parse_and_dispatch(std::move(call));
    if (!call->stream) return parse_and_dispatch(std::move(call));
    read_rest(std::move(call));
}

}  // namespace

void install_ipc_scheme(WebViewHost& host, const std::shared_ptr<BridgeView>& view) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(host.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kIpcScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kIpcScheme);
    webkit_web_context_register_uri_scheme(host.context, kIpcScheme, on_ipc_request, new ViewHandle{view},
                                           free_view_handle);
}

}  // namespace vantoro::gtk
