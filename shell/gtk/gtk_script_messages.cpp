// Script messages on WebKitGTK: a posted string is read (a long one a piece per main-loop
// turn) and handed to the bridge core; its answers go to the document that posted.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/message_endpoint.h"
#include "bridge/request_work.h"
#include "bridge/scripts.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
namespace {

// WebKitGTK does not say which frame posted a message (the web-process extension API
// would, at the cost of a loadable module): every post counts as from an unnamed frame.
// The subframes run none of the bridge's scripts, so only the top page holds the key.
constexpr PostingFrame kPostingFrame = PostingFrame::Unknown;

struct PostedFrom {
    std::weak_ptr<WebViewRecord> record;
    std::string frame_url;
    PageAnswers::Document document = 0;  // the document that posted
};

void parse_posted(PostedFrom from, std::size_t size, std::function<ParsedPostedCall()> parse) {
    std::shared_ptr<WebViewRecord> record = from.record.lock();
    if (!record || !record->acquire()) return;  // the page went away while its message was read
    record->controller().message_posted(kPostingFrame, std::move(from.frame_url), from.document, size,
                                        std::move(parse));
}

// A piece as the engine converted it: kept, not copied, and joined on the worker.
struct ConvertedPiece {
    std::unique_ptr<gchar, void (*)(gpointer)> text{nullptr, g_free};
    std::size_t size = 0;
    operator std::string_view() const { return {text.get(), size}; }
};

// The engine converts a posted string to UTF-8 in one go, a quarter second for 64 MiB,
// so a long one is converted a piece per main-loop turn. Pieces never split a surrogate
// pair, and the text ends at the first U+0000 as the C string of one conversion would.
struct MessageRead {
    GObjectPtr<JSCValue> value;
    GObjectPtr<JSCValue> piece_end;
    GObjectPtr<JSCValue> substring;
    double at = 0, end = 0;
    PostedFrom from;
    std::vector<ConvertedPiece> pieces;
    std::size_t size = 0;
};

using Js = GObjectPtr<JSCValue>;

JSCValue* evaluate_function(JSCContext* context, std::string_view source) {
    return jsc_context_evaluate(context, source.data(), static_cast<gssize>(source.size()));
}

gboolean read_message_piece(gpointer data) {
    auto* read = static_cast<MessageRead*>(data);
    if (!posted_message_may_fit(read->size)) {
        // Past the cap nothing more is converted.
        parse_posted(std::move(read->from), 0, [] { return posted_message_too_long(); });
        return G_SOURCE_REMOVE;
    }
    if (read->at < read->end) {
        const Js b = Js::adopt(jsc_value_function_call(read->piece_end.get(), JSC_TYPE_VALUE, read->value.get(),
                                                       G_TYPE_DOUBLE, read->at, G_TYPE_DOUBLE, double(kMessageReadChunk),
                                                       G_TYPE_DOUBLE, read->end, G_TYPE_NONE));
        double next = b ? jsc_value_to_double(b.get()) : read->end;
        if (!(next > read->at)) next = read->end;  // never stall on a bad answer
        const Js part = Js::adopt(jsc_value_function_call(read->substring.get(), JSC_TYPE_VALUE, read->value.get(),
                                                          G_TYPE_DOUBLE, read->at, G_TYPE_DOUBLE, next, G_TYPE_NONE));
        if (part) {
            ConvertedPiece piece;
            piece.text.reset(jsc_value_to_string(part.get()));
            if (piece.text) {
                piece.size = std::strlen(piece.text.get());
                read->size += piece.size;
                read->pieces.push_back(std::move(piece));
            }
        }
        read->at = next;
        return G_SOURCE_CONTINUE;
    }
    auto pieces = std::make_shared<std::vector<ConvertedPiece>>(std::move(read->pieces));
    parse_posted(std::move(read->from), read->size, [pieces] { return parse_posted_call(join_pieces(*pieces)); });
    return G_SOURCE_REMOVE;
}

// Starts a piecewise read of a long string value; false when it is short.
bool read_long_message(JSCValue* value, PostedFrom& from) {
    // Ordinary messages are sized by reading the length property: compiling a script for
    // every message would cost more than the whole rest of the call.
    const Js length = Js::adopt(jsc_value_object_get_property(value, "length"));
    const double length_units = length && jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : 0;
    if (!parse_off_main(static_cast<std::size_t>(length_units))) return false;
    // Each code unit is at least one byte of UTF-8: too long before any is converted.
    if (!posted_message_may_fit(static_cast<std::size_t>(length_units))) {
        parse_posted(std::move(from), 0, [] { return posted_message_too_long(); });
        return true;
    }
    JSCContext* context = jsc_value_get_context(value);
    const Js string_end = Js::adopt(evaluate_function(context, string_text_end_function()));
    const Js end = string_end ? Js::adopt(jsc_value_function_call(string_end.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE))
                              : Js();
    const double units = end && jsc_value_is_number(end.get()) ? jsc_value_to_double(end.get()) : 0;
    if (!parse_off_main(static_cast<std::size_t>(units))) return false;
    auto read = std::make_unique<MessageRead>();
    read->piece_end = Js::adopt(evaluate_function(context, string_piece_end_function()));
    read->substring = Js::adopt(evaluate_function(context, string_piece_function()));
    if (!read->piece_end || !read->substring) return false;
    read->value = Js::ref(value);
    read->end = units;
    read->from = std::move(from);
    g_idle_add_full(G_PRIORITY_DEFAULT, read_message_piece, read.release(),
                    +[](gpointer data) { delete static_cast<MessageRead*>(data); });
    return true;
}

void on_script_message(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    const std::shared_ptr<WebViewRecord>& record = static_cast<RecordShare*>(data)->record;
    PostedFrom from;
    {
        const GObjectPtr<WebKitWebView> webview = record->acquire();
        if (!webview) return;
        // WebKitGTK tells which web view posted but not which frame; the subframes have no
        // bridge, so the main frame's URL is the posting page's.
        const char* uri = webkit_web_view_get_uri(webview.get());
        from = PostedFrom{record, uri ? uri : "", record->controller().document()};
    }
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

}  // namespace

void install_script_messages(WebViewHost& host) {
    webkit_user_content_manager_register_script_message_handler(host.content, "ipc", nullptr);
    g_signal_connect_data(host.content, "script-message-received::ipc", G_CALLBACK(on_script_message),
                          new RecordShare{host.record}, free_record_closure, GConnectFlags(0));
}

}  // namespace vantoro::gtk
