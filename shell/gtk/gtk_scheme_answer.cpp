// Translates one SchemeAnswer into a WebKitURISchemeResponse, only while its request is live.
#include "shell/gtk/gtk_scheme_answer.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/gtk_main_loop.h"
#include "support/ascii.h"

namespace vantoro::gtk {
namespace {

// Sends one answer to one request; every call comes from the core's deliver().
class RequestTarget final : public DeliveryTarget {
public:
    RequestTarget(WebKitURISchemeRequest* request, SchemeCounters* counters) : request_(request), counters_(counters) {}

    // Only stores the status and headers; WebKit gets nothing until finish(). The content type is
    // also kept apart because the response has its own setter for it, and of several such headers
    // the last wins.
    void send_response(std::uint16_t status, const HeaderList& headers) override {
        if (counters_) ++counters_->responses;
        status_ = status;
        headers_.reset(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
        for (const auto& [name, value] : headers) {
            soup_message_headers_append(headers_.get(), name.c_str(), value.c_str());
            if (ascii_iequals(name, "content-type")) content_type_ = value;
        }
    }
    void send_data(std::string body) override {
        if (counters_) ++counters_->data;
        // The body moves into the stream: an answer can be tens of megabytes.
        auto* held = new std::string(std::move(body));
        // The GBytes points into held's buffer without copying, so the string must live as long as
        // the bytes do. The free function deletes it with the last reference, which may be the
        // stream's, after this target is gone.
        body_.reset(g_bytes_new_with_free_func(
            held->data(), held->size(), +[](gpointer b) { delete static_cast<std::string*>(b); }, held));
    }
    // Builds the response from what send_response() and send_data() stored, so both must have run:
    // headers_ and body_ start null. An empty body still needs its zero-length GBytes.
    void finish() override {
        if (counters_) ++counters_->finishes;
        const auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body_.get()));
        const auto owned = GObjectPtr<WebKitURISchemeResponse>::adopt(
            webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body_.get()))));
        WebKitURISchemeResponse* response = owned.get();
        // Every status answered is a known one: WebKit supplies its reason phrase.
        webkit_uri_scheme_response_set_status(response, status_, nullptr);
        if (!content_type_.empty()) webkit_uri_scheme_response_set_content_type(response, content_type_.c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers_.release());  // takes them
        webkit_uri_scheme_request_finish_with_response(request_, response);
    }
    void fail() override {
        // What the page sees when nothing answers at all.
        const std::unique_ptr<GError, decltype(&g_error_free)> error(
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "Connection refused"), g_error_free);
        webkit_uri_scheme_request_finish_error(request_, error.get());
    }

private:
    // Borrowed: answer() holds a reference for as long as this target exists.
    WebKitURISchemeRequest* request_;
    SchemeCounters* counters_;
    guint status_ = 200;
    std::string content_type_;
    std::unique_ptr<SoupMessageHeaders, decltype(&soup_message_headers_unref)> headers_{nullptr,
                                                                                        soup_message_headers_unref};
    std::unique_ptr<GBytes, decltype(&g_bytes_unref)> body_{nullptr, g_bytes_unref};
};

}  // namespace

SchemeRequests::SchemeRequests(SchemeCounters* counters) : counters_(counters) {}

// The weak callbacks carry raw pointers to this record and its entries. They are removed here,
// with the same function and data they were added with, or an object finalized later would call
// into freed memory.
SchemeRequests::~SchemeRequests() {
    for (auto& [id, p] : pending_) g_object_weak_unref(G_OBJECT(p->request), on_request_gone, p.get());
    for (WebKitWebView* view : views_) g_object_weak_unref(G_OBJECT(view), on_view_gone, this);
}

LiveRequests::Id SchemeRequests::start(WebKitURISchemeRequest* request) {
    count(&SchemeCounters::starts);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    // insert() reports true only for a view not yet in the set, so ten requests from one view add
    // a single weak reference.
    if (view && views_.insert(view).second) g_object_weak_ref(G_OBJECT(view), on_view_gone, this);
    const LiveRequests::Id id = live_.start(reinterpret_cast<LiveRequests::ViewId>(view));
    // Each entry has its own heap allocation because the weak reference keeps its address, which
    // must not move when the map grows.
    auto entry = std::make_unique<Pending>(Pending{this, id, request});
    g_object_weak_ref(G_OBJECT(request), on_request_gone, entry.get());
    pending_.emplace(id, std::move(entry));
    return id;
}

SchemeResponder SchemeRequests::responder(LiveRequests::Id id) {
    // The record stays alive until the answer is in.
    return SchemeResponder([self = shared_from_this(), id](SchemeAnswer answer) {
        // WebKit objects are main-thread only.
        if (g_main_context_is_owner(g_main_context_default()))
            self->answer(id, std::move(answer));
        else
            self->post(id, std::move(answer));
    });
}

void SchemeRequests::post(LiveRequests::Id id, SchemeAnswer answer) {
    bool first;
    {
        std::lock_guard lock(posted_mutex_);
        // Only the post that finds the queue empty schedules a delivery. If three answers arrive
        // before the main loop turns, the first schedules and one deliver_posted() takes all
        // three. The test and the swap there share the mutex, so an answer queued after the swap
        // finds the queue empty and schedules again.
        first = posted_.empty();
        posted_.emplace_back(id, std::move(answer));
    }
    if (first) run_later([self = shared_from_this()] { self->deliver_posted(); });
}

void SchemeRequests::deliver_posted() {
    std::vector<std::pair<LiveRequests::Id, SchemeAnswer>> answers;
    {
        std::lock_guard lock(posted_mutex_);
        // Swapping empties the queue in one short step, so other threads can post while the
        // answers are delivered without the lock.
        answers.swap(posted_);
    }
    for (auto& [id, answer] : answers) this->answer(id, std::move(answer));
}

void SchemeRequests::answer(LiveRequests::Id id, SchemeAnswer answer) {
    auto it = pending_.find(id);
    // No entry means the request was already finalized, so a late answer is counted and discarded
    // without touching WebKit.
    if (it == pending_.end()) {
        count(&SchemeCounters::dropped);
        return;
    }
    // Hold the request while WebKit is called, so finishing cannot finalize it mid-call.
    const auto request = GObjectPtr<WebKitURISchemeRequest>::ref(it->second->request);
    // Declared after request, so it is destroyed first. Releasing request on return may finalize
    // it and run on_request_gone(), which erases the entry.
    RequestTarget target(request.get(), counters_);
    if (deliver(live_, id, std::move(answer), target) == Delivery::Dropped) count(&SchemeCounters::dropped);
}

// Runs for answered requests too. Only one still live counts as a stop; the others just lose their
// entry.
void SchemeRequests::on_request_gone(gpointer data, GObject*) {
    auto* p = static_cast<Pending*>(data);
    SchemeRequests* self = p->owner;
    if (self->live_.is_live(p->id)) {
        self->count(&SchemeCounters::stops);
        self->live_.stop(p->id);
    }
    self->pending_.erase(p->id);  // frees p
}

// The view is already being torn down, so its pointer serves only as a key, cast the same way as
// in start(). Entries in pending_ stay until their own requests go.
void SchemeRequests::on_view_gone(gpointer data, GObject* view) {
    auto* self = static_cast<SchemeRequests*>(data);
    self->views_.erase(reinterpret_cast<WebKitWebView*>(view));
    self->live_.view_gone(reinterpret_cast<LiveRequests::ViewId>(view));
}

}  // namespace vantoro::gtk
