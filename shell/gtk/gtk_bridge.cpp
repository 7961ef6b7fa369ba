// Translates WebKitGTK's ipc scheme requests and script messages into the bridge core
// and its answers back into WebKit calls. No decision is made here.
#include "shell/gtk/gtk_bridge.h"

#include <array>
#include <cstring>
#include <numeric>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/answer_batch.h"
#include "bridge/bridge.h"
#include "bridge/ipc_request.h"
#include "bridge/message_endpoint.h"
#include "bridge/request_work.h"
#include "bridge/scripts.h"
#include "shell/gtk/gtk_scheme_answer.h"
#include "shell/gtk/gtk_webview_events.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
namespace {

struct BridgeView;
void emit_to_window(std::string_view window_label, const ShellEvent& event);

// Hands the web view's shell events (drag and drop, theme) to the event path.
class BridgeEventSink : public ShellEventSink {
public:
    void emit_to(const std::string& label, const ShellEvent& event) override { emit_to_window(label, event); }
};

// What the bridge knows about one web view. Owned by the web view's context (scheme
// handler data) and content manager (signal data) through shared ownership; it holds
// the web view only weakly, so nothing here keeps a closed page alive.
struct BridgeView {
    Bridge* bridge = nullptr;
    DispatchTarget target;
    WebKitUserContentManager* content = nullptr;  // not owned; identifies our web view
    GWeakRef webview;
    BridgeEventSink sink;
    PageAnswers answers;  // bound for the page, flushed once per main-loop turn
    std::shared_ptr<SchemeRequests> requests = std::make_shared<SchemeRequests>();  // the ipc scheme's
    WebKitWebView* watched = nullptr;  // identity only: the web view whose loads we follow

    BridgeView() { g_weak_ref_init(&webview, nullptr); }
    ~BridgeView() { g_weak_ref_clear(&webview); }
    BridgeView(const BridgeView&) = delete;
    BridgeView& operator=(const BridgeView&) = delete;

    // A strong reference, or null once the web view is gone.
    WebKitWebView* acquire() { return static_cast<WebKitWebView*>(g_weak_ref_get(&webview)); }
};

std::map<std::string, std::weak_ptr<BridgeView>, std::less<>>& views_by_label() {
    static std::map<std::string, std::weak_ptr<BridgeView>, std::less<>> views;
    return views;
}

struct ViewHandle {
    std::shared_ptr<BridgeView> view;
};
void free_view_handle(gpointer data) { delete static_cast<ViewHandle*>(data); }

// Runs fn on the main context (now, when already there).
template <class Fn>
void on_main(Fn fn) {
    auto* heap = new Fn(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            (*static_cast<Fn*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, +[](gpointer data) { delete static_cast<Fn*>(data); });
}

const WorkPlaces& work_places() {
    static const WorkPlaces places{[](std::function<void()> job) { on_main(std::move(job)); }, nullptr};
    return places;
}

// The web view of a request that resumes after a hop, or null once it is gone.
BridgeView* live_view(const std::shared_ptr<BridgeView>& view) {
    if (!view) return nullptr;
    WebKitWebView* webview = view->acquire();
    if (!webview) return nullptr;
    g_object_unref(webview);
    return view.get();
}

gboolean flush_scripts(gpointer data) {
    std::shared_ptr<BridgeView> view = static_cast<std::weak_ptr<BridgeView>*>(data)->lock();
    if (!view) return G_SOURCE_REMOVE;
    std::vector<std::string> scripts = view->answers.take();
    WebKitWebView* webview = view->acquire();
    if (!webview) return G_SOURCE_REMOVE;  // the page went away; the answers have no one to go to
    for (const std::string& script : scripts)
        webkit_web_view_evaluate_javascript(webview, script.data(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    g_object_unref(webview);
    return G_SOURCE_REMOVE;
}

// Runs script in the page, unless the document it is for has gone by then.
void evaluate_in(std::weak_ptr<BridgeView> weak, PageAnswers::Document document, std::string script) {
    on_main([weak = std::move(weak), document, script = std::move(script)]() mutable {
        std::shared_ptr<BridgeView> view = weak.lock();
        // Gone, for an old document, or a flush is on its way.
        if (!view || view->answers.add(document, std::move(script)) != PageAnswers::Added::First) return;
        // The flush runs after what this loop turn still has to dispatch, so that answers
        // finishing in the same turn reach the page as one evaluation.
        g_idle_add_full(G_PRIORITY_DEFAULT, flush_scripts, new std::weak_ptr<BridgeView>(view),
                        +[](gpointer data) { delete static_cast<std::weak_ptr<BridgeView>*>(data); });
    });
}

// --- ipc scheme -------------------------------------------------------------------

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
    GInputStream* stream = nullptr;
    std::vector<std::string> pieces;  // joined on the worker: no main-loop turn copies it all
    std::size_t size = 0;

    ~IpcCall() {
        if (stream) g_object_unref(stream);
    }
};

std::function<void(IpcAnswer)> ipc_sender(const std::shared_ptr<SchemeRequests>& requests, LiveRequests::Id token) {
    auto respond = std::make_shared<SchemeResponder>(requests->responder(token));
    return [respond](IpcAnswer answer) { std::move(*respond)(scheme_answer(std::move(answer))); };
}

void parse_and_dispatch(std::shared_ptr<IpcCall> call) {
    if (call->stream) {
        g_object_unref(call->stream);
        call->stream = nullptr;
    }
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
void watch_documents(const std::shared_ptr<BridgeView>& view, WebKitWebView* webview);

void on_piece_read(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<IpcCall>> box(static_cast<std::shared_ptr<IpcCall>*>(data));
    std::shared_ptr<IpcCall> call = std::move(*box);
    std::string& piece = call->pieces.back();
    const gssize n = g_input_stream_read_finish(call->stream, result, nullptr);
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
    GInputStream* stream = call->stream;
    char* buffer = call->pieces.back().data();
    g_input_stream_read_async(stream, buffer, kBodyReadChunk, G_PRIORITY_DEFAULT, nullptr, on_piece_read,
                              new std::shared_ptr<IpcCall>(std::move(call)));
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
    std::shared_ptr<BridgeView> view = static_cast<ViewHandle*>(data)->view;
    // The view the request came from must be the one this scheme was registered for.
    WebKitWebView* requesting = webkit_uri_scheme_request_get_web_view(request);
    WebKitWebView* ours = view->acquire();
    if (!ours && requesting && webkit_web_view_get_user_content_manager(requesting) == view->content) {
        g_weak_ref_set(&view->webview, requesting);
        watch_documents(view, requesting);
        ours = view->acquire();
    }
    const bool present = ours != nullptr;
    if (ours) g_object_unref(ours);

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
    call->stream = webkit_uri_scheme_request_get_http_body(request);
    // An ordinary body is read at once; one past the inline limit is read piece by piece.
    // One buffer for the reads: a fresh 16 KiB piece each time cost more than the call.
    static std::array<char, 16384> buffer;
    while (call->stream && !parse_off_main(call->size)) {
        const gssize n = g_input_stream_read(call->stream, buffer.data(), buffer.size(), nullptr, nullptr);
        if (n <= 0) return parse_and_dispatch(std::move(call));
        call->pieces.emplace_back(buffer.data(), static_cast<std::size_t>(n));
        call->size += call->pieces.back().size();
    }
    if (!ipc_body_fits(call->size)) return parse_and_dispatch(std::move(call));
    if (!call->stream) return parse_and_dispatch(std::move(call));
    read_rest(std::move(call));
}

// --- script messages ----------------------------------------------------------------

// WebKitGTK does not say which frame posted a message (the web-process extension API
// would, at the cost of a loadable module): every post counts as from an unnamed frame.
// The subframes run none of the bridge's scripts, so only the top page holds the key.
constexpr PostingFrame kPostingFrame = PostingFrame::Unknown;

struct PostedFrom {
    std::weak_ptr<BridgeView> view;
    std::string frame_url;
    PageAnswers::Document document = 0;  // the document that posted
};

void parse_posted(PostedFrom from, std::size_t size, std::function<ParsedPostedCall()> parse) {
    parse_then<ParsedPostedCall>(
        size, work_places(), std::move(parse), [from = std::move(from)](ParsedPostedCall parsed) {
            std::shared_ptr<BridgeView> view = from.view.lock();
            if (!live_view(view)) return;  // the page went away while its message was read
            dispatch_posted_message(std::move(parsed), from.frame_url, view->target, view->bridge->dispatcher(),
                                    [weak = from.view, document = from.document](std::string script) {
                                        evaluate_in(weak, document, std::move(script));
                                    },
                                    kPostingFrame);
        });
}

// The engine converts a posted string to UTF-8 in one go, a quarter second for 64 MiB,
// so a long one is converted a piece per main-loop turn. Pieces never split a surrogate
// pair, and the text ends at the first U+0000 as the C string of one conversion would.
constexpr const char* kStringEnd = "(s) => { const z = s.indexOf('\\0'); return z < 0 ? s.length : z; }";
constexpr const char* kPieceEnd =
    "(s, a, n, e) => { let b = Math.min(a + n, e);"
    " if (b < e && (s.charCodeAt(b - 1) & 0xFC00) === 0xD800) b--; return b; }";
constexpr const char* kPiece = "(s, a, b) => s.substring(a, b)";

struct MessageRead {
    JSCValue* value = nullptr;
    JSCValue* piece_end = nullptr;
    JSCValue* substring = nullptr;
    double at = 0, end = 0;
    PostedFrom from;
    std::vector<std::string> pieces;
    std::size_t size = 0;

    ~MessageRead() {
        for (JSCValue* v : {value, piece_end, substring})
            if (v) g_object_unref(v);
    }
};

gboolean read_message_piece(gpointer data) {
    auto* read = static_cast<MessageRead*>(data);
    if (!posted_message_may_fit(read->size)) {
        // Past the cap nothing more is converted.
        parse_posted(std::move(read->from), 0, [] { return posted_message_too_long(); });
        return G_SOURCE_REMOVE;
    }
    if (read->at < read->end) {
        JSCValue* b = jsc_value_function_call(read->piece_end, JSC_TYPE_VALUE, read->value, G_TYPE_DOUBLE, read->at,
                                              G_TYPE_DOUBLE, double(kMessageReadChunk), G_TYPE_DOUBLE, read->end,
                                              G_TYPE_NONE);
        double next = b ? jsc_value_to_double(b) : read->end;
        if (b) g_object_unref(b);
        if (!(next > read->at)) next = read->end;  // never stall on a bad answer
        JSCValue* part = jsc_value_function_call(read->substring, JSC_TYPE_VALUE, read->value, G_TYPE_DOUBLE,
                                                 read->at, G_TYPE_DOUBLE, next, G_TYPE_NONE);
        if (part) {
            gchar* text = jsc_value_to_string(part);
            if (text) {
                read->pieces.emplace_back(text);
                read->size += read->pieces.back().size();
            }
            g_free(text);
            g_object_unref(part);
        }
        read->at = next;
        return G_SOURCE_CONTINUE;
    }
    auto pieces = std::make_shared<std::vector<std::string>>(std::move(read->pieces));
    parse_posted(std::move(read->from), read->size, [pieces] {
        std::string text;
        text.reserve(std::accumulate(pieces->begin(), pieces->end(), std::size_t(0),
                                     [](std::size_t n, const std::string& p) { return n + p.size(); }));
        for (std::string& piece : *pieces) {
            text += piece;
            std::string().swap(piece);
        }
        return parse_posted_call(text);
    });
    return G_SOURCE_REMOVE;
}

// Starts a piecewise read of a long string value; false when it is short.
bool read_long_message(JSCValue* value, PostedFrom& from) {
    // Ordinary messages are sized by reading the length property: compiling a script for
    // every message would cost more than the whole rest of the call.
    JSCValue* length = jsc_value_object_get_property(value, "length");
    const double length_units = length && jsc_value_is_number(length) ? jsc_value_to_double(length) : 0;
    if (length) g_object_unref(length);
    if (!parse_off_main(static_cast<std::size_t>(length_units))) return false;
    // Each code unit is at least one byte of UTF-8: too long before any is converted.
    if (!posted_message_may_fit(static_cast<std::size_t>(length_units))) {
        parse_posted(std::move(from), 0, [] { return posted_message_too_long(); });
        return true;
    }
    JSCContext* context = jsc_value_get_context(value);
    JSCValue* string_end = jsc_context_evaluate(context, kStringEnd, -1);
    JSCValue* end = string_end ? jsc_value_function_call(string_end, JSC_TYPE_VALUE, value, G_TYPE_NONE) : nullptr;
    const double units = end && jsc_value_is_number(end) ? jsc_value_to_double(end) : 0;
    for (JSCValue* v : {string_end, end})
        if (v) g_object_unref(v);
    if (!parse_off_main(static_cast<std::size_t>(units))) return false;
    auto read = std::make_unique<MessageRead>();
    read->piece_end = jsc_context_evaluate(context, kPieceEnd, -1);
    read->substring = jsc_context_evaluate(context, kPiece, -1);
    if (!read->piece_end || !read->substring) return false;
    read->value = JSC_VALUE(g_object_ref(value));
    read->end = units;
    read->from = std::move(from);
    g_idle_add_full(G_PRIORITY_DEFAULT, read_message_piece, read.release(),
                    +[](gpointer data) { delete static_cast<MessageRead*>(data); });
    return true;
}

void on_script_message(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    std::shared_ptr<BridgeView> view = static_cast<ViewHandle*>(data)->view;
    WebKitWebView* webview = view->acquire();
    if (!webview) return;
    // WebKitGTK tells which web view posted but not which frame; the subframes have no
    // bridge, so the main frame's URL is the posting page's.
    const char* uri = webkit_web_view_get_uri(webview);
    PostedFrom from{view, uri ? uri : "", view->answers.document()};
    g_object_unref(webview);
    // Anything but a string cannot be the endpoint's JSON, and converting it could make a
    // string of any length: it fails to parse like bad text.
    if (!jsc_value_is_string(value)) {
        parse_posted(std::move(from), 0, [] { return parse_posted_call(""); });
        return;
    }
    if (read_long_message(value, from)) return;
    std::shared_ptr<gchar> text(jsc_value_to_string(value), g_free);
    const std::size_t size = text ? std::strlen(text.get()) : 0;
    parse_posted(std::move(from), size,
                 [text, size] { return parse_posted_call(std::string_view(text ? text.get() : "", size)); });
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<ViewHandle*>(data)->view->answers.document_changed();
}

// Answers are for the document that asked: follow the main frame's commits.
void watch_documents(const std::shared_ptr<BridgeView>& view, WebKitWebView* webview) {
    if (view->watched == webview) return;
    view->watched = webview;
    g_signal_connect_data(webview, "load-changed", G_CALLBACK(on_load_changed), new ViewHandle{view},
                          +[](gpointer data, GClosure*) { free_view_handle(data); }, GConnectFlags(0));
}

// The web view is created after phase one; it becomes the window's child.
void on_window_child(GObject* window, GParamSpec*, gpointer data) {
    std::shared_ptr<BridgeView> view = static_cast<ViewHandle*>(data)->view;
    GtkWidget* child = gtk_window_get_child(GTK_WINDOW(window));
    if (!child || !WEBKIT_IS_WEB_VIEW(child)) return;
    if (webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(child)) != view->content) return;
    g_weak_ref_set(&view->webview, child);
    watch_documents(view, WEBKIT_WEB_VIEW(child));
    // The web view's event hooks are installed right after it becomes the child; the
    // sink is registered once they exist, before any native event can arrive.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer data) -> gboolean {
            std::shared_ptr<BridgeView>& v = static_cast<ViewHandle*>(data)->view;
            if (WebKitWebView* webview = v->acquire()) {
                set_shell_event_sink(webview, &v->sink);
                g_object_unref(webview);
            }
            return G_SOURCE_REMOVE;
        },
        new ViewHandle{view}, free_view_handle);
}

void emit_to_window(std::string_view window_label, const ShellEvent& event) {
    for (const auto& [label, weak] : views_by_label()) {
        std::shared_ptr<BridgeView> view = weak.lock();
        if (view && view->target.window_label == window_label) emit_event(label, event.name, event.payload);
    }
}

}  // namespace

void install_bridge(WebViewHost& host) {
    Bridge& bridge = *host.shell.bridge;
    auto view = std::make_shared<BridgeView>();
    view->bridge = &bridge;
    view->target = DispatchTarget{host.window_label, host.webview_label};
    view->content = host.content;
    if (host.webview) {
        g_weak_ref_set(&view->webview, host.webview);
        watch_documents(view, host.webview);
    }
    views_by_label()[host.webview_label] = view;

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(host.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kIpcScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kIpcScheme);
    webkit_web_context_register_uri_scheme(host.context, kIpcScheme, on_ipc_request, new ViewHandle{view},
                                           free_view_handle);

    webkit_user_content_manager_register_script_message_handler(host.content, "ipc", nullptr);
    g_signal_connect_data(host.content, "script-message-received::ipc", G_CALLBACK(on_script_message),
                          new ViewHandle{view}, +[](gpointer data, GClosure*) { free_view_handle(data); },
                          GConnectFlags(0));
    if (host.window)
        g_signal_connect_data(host.window, "notify::child", G_CALLBACK(on_window_child), new ViewHandle{view},
                              +[](gpointer data, GClosure*) { free_view_handle(data); }, GConnectFlags(0));

    StartupScriptInputs inputs;
    inputs.transport_script = host.shell.transport_script;
    inputs.window_label = host.window_label;
    inputs.webview_label = host.webview_label;
    inputs.pattern = host.shell.context.pattern.empty() ? std::string_view("brownfield")
                                                        : std::string_view(host.shell.context.pattern);
    inputs.freeze_prototype = host.shell.context.config.app.security.freeze_prototype;
    for (const std::string& source : render_startup_scripts(inputs)) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(host.content, script);
        webkit_user_script_unref(script);
    }
}

void emit_event(std::string_view webview_label, std::string_view event, const nlohmann::json& payload) {
    auto& views = views_by_label();
    auto it = views.find(webview_label);
    if (it == views.end()) return;
    std::shared_ptr<BridgeView> view = it->second.lock();
    if (!view) return;
    std::optional<std::string> script = view->bridge->events().emit_event(webview_label, event, payload);
    if (script) evaluate_in(view, view->answers.document(), std::move(*script));
}

}  // namespace vantoro::gtk
