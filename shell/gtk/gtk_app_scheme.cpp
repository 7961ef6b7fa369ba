// The app scheme on WebKitGTK: requests come in on the main thread, are served on the task
// pool, and the worker posts the finished answer back to the main context, where the
// core's liveness check runs before each platform call (WebKitGTK objects are main-thread
// only). WebKitGTK has no stop callback: WebKit holds the one reference to a request until
// it is finished or stopped (load cancelled, web view gone), so the request being
// finalized while still live is the stop notice.
#include "shell/gtk/gtk_app_scheme.h"

#include <libsoup/soup.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shell/app_scheme_handler.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/live_requests.h"

namespace vantoro::gtk {
namespace {

struct Counters {
    std::atomic<std::uint64_t> starts{0}, stops{0}, responses{0}, data{0}, finishes{0}, dropped{0};
};
Counters g_counters;
std::atomic<std::int64_t> g_job_delay_ms{0};

class SchemeService;

// One request WebKit still holds; owned by the service, found again by id.
struct Pending {
    SchemeService* service;
    LiveRequests::Id id;
    WebKitURISchemeRequest* request;  // valid while this entry exists (weak reference)
};

class SchemeService : public std::enable_shared_from_this<SchemeService> {
public:
    SchemeService(const Context& context, std::string origin)
        : handler_(context.assets, std::move(origin), kAppScheme) {
        handler_.set_before_serve([] {
            if (auto ms = g_job_delay_ms.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }

    ~SchemeService() {
        for (auto& [id, p] : pending_) g_object_weak_unref(G_OBJECT(p->request), on_request_gone, p.get());
        for (WebKitWebView* view : views_) g_object_weak_unref(G_OBJECT(view), on_view_gone, this);
    }

    void start(WebKitURISchemeRequest* request);

private:
    static void on_request_gone(gpointer data, GObject*);
    static void on_view_gone(gpointer data, GObject* view);
    // Workers queue finished answers; the first of a burst wakes the main context once.
    void post(LiveRequests::Id id, SchemeResponse response);
    static gboolean deliver_posted(gpointer data);
    // `headers` replaces the header dictionary (the 404 for an unrepresentable request has none).
    void answer(LiveRequests::Id id, SchemeResponse response, const HeaderList* headers = nullptr);

    AppSchemeHandler handler_;
    LiveRequests live_;
    std::unordered_map<LiveRequests::Id, std::unique_ptr<Pending>> pending_;
    std::unordered_set<WebKitWebView*> views_;
    std::mutex posted_mutex_;
    std::vector<std::pair<LiveRequests::Id, SchemeResponse>> posted_;
};

// Sends one response to one request; every call comes from the core's deliver().
class RequestTarget final : public DeliveryTarget {
public:
    explicit RequestTarget(WebKitURISchemeRequest* request) : request_(request) {}

    void send_response(std::uint16_t status, const HeaderList& headers) override {
        ++g_counters.responses;
        status_ = status;
        headers_ = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : headers) {
            soup_message_headers_replace(headers_, name.c_str(), value.c_str());
            if (name == "content-type") content_type_ = value;
        }
    }
    void send_data(std::span<const std::uint8_t> body) override {
        ++g_counters.data;
        body_ = g_bytes_new(body.data(), body.size());
    }
    void finish() override {
        ++g_counters.finishes;
        GInputStream* stream = g_memory_input_stream_new_from_bytes(body_);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body_)));
        webkit_uri_scheme_response_set_status(response, status_, nullptr);
        if (!content_type_.empty()) webkit_uri_scheme_response_set_content_type(response, content_type_.c_str());
        webkit_uri_scheme_response_set_http_headers(response, std::exchange(headers_, nullptr));
        webkit_uri_scheme_request_finish_with_response(request_, response);
        g_object_unref(response);
        g_object_unref(stream);
    }
    ~RequestTarget() override {
        if (headers_) soup_message_headers_unref(headers_);
        if (body_) g_bytes_unref(body_);
    }

private:
    WebKitURISchemeRequest* request_;
    guint status_ = 200;
    std::string content_type_;
    SoupMessageHeaders* headers_ = nullptr;
    GBytes* body_ = nullptr;
};

void SchemeService::start(WebKitURISchemeRequest* request) {
    ++g_counters.starts;
    HeaderList headers;
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            h,
            [](const char* name, const char* value, gpointer out) {
                static_cast<HeaderList*>(out)->emplace_back(name, value);
            },
            &headers);
    }
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    auto record = make_scheme_request(uri ? uri : "", method ? method : "", std::move(headers));

    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (view && views_.insert(view).second) g_object_weak_ref(G_OBJECT(view), on_view_gone, this);
    const LiveRequests::Id id = live_.start(reinterpret_cast<LiveRequests::ViewId>(view));
    auto entry = std::make_unique<Pending>(Pending{this, id, request});
    g_object_weak_ref(G_OBJECT(request), on_request_gone, entry.get());
    pending_.emplace(id, std::move(entry));

    if (!record) {
        const HeaderList none;
        answer(id, unrepresentable_request_response(), &none);
        return;
    }
    // The worker hands the answer to the main context; the service stays alive until then.
    std::shared_ptr<SchemeService> self = shared_from_this();
    handler_.handle(std::move(*record), Responder([self, id](SchemeResponse response) {
                        self->post(id, std::move(response));
                    }));
}

void SchemeService::post(LiveRequests::Id id, SchemeResponse response) {
    bool first;
    {
        std::lock_guard lock(posted_mutex_);
        first = posted_.empty();
        posted_.emplace_back(id, std::move(response));
    }
    if (first)
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver_posted, new std::shared_ptr<SchemeService>(shared_from_this()),
                        +[](gpointer data) { delete static_cast<std::shared_ptr<SchemeService>*>(data); });
}

void SchemeService::answer(LiveRequests::Id id, SchemeResponse response, const HeaderList* headers) {
    auto it = pending_.find(id);
    if (it == pending_.end()) {
        ++g_counters.dropped;
        return;
    }
    // Hold the request while WebKit is called, so finishing cannot finalize it mid-call.
    WebKitURISchemeRequest* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(it->second->request));
    RequestTarget target(request);
    const Delivery outcome = headers ? deliver(live_, id, response, *headers, target)
                                     : deliver(live_, id, response, target);
    if (outcome == Delivery::Dropped) ++g_counters.dropped;
    g_object_unref(request);
}

gboolean SchemeService::deliver_posted(gpointer data) {
    SchemeService& self = **static_cast<std::shared_ptr<SchemeService>*>(data);
    std::vector<std::pair<LiveRequests::Id, SchemeResponse>> answers;
    {
        std::lock_guard lock(self.posted_mutex_);
        answers.swap(self.posted_);
    }
    for (auto& [id, response] : answers) self.answer(id, std::move(response));
    return G_SOURCE_REMOVE;
}

void SchemeService::on_request_gone(gpointer data, GObject*) {
    auto* p = static_cast<Pending*>(data);
    SchemeService* self = p->service;
    if (self->live_.is_live(p->id)) {
        ++g_counters.stops;
        self->live_.stop(p->id);
    }
    self->pending_.erase(p->id);  // frees p
}

void SchemeService::on_view_gone(gpointer data, GObject* view) {
    auto* self = static_cast<SchemeService*>(data);
    self->views_.erase(reinterpret_cast<WebKitWebView*>(view));
    self->live_.view_gone(reinterpret_cast<LiveRequests::ViewId>(view));
}

constexpr const char* kRegisteredKey = "vantoro-app-scheme";

}  // namespace

AppSchemeCounters app_scheme_counters() {
    return {g_counters.starts.load(), g_counters.stops.load(), g_counters.responses.load(),
            g_counters.data.load(),   g_counters.finishes.load(), g_counters.dropped.load()};
}

void set_app_scheme_job_delay_for_testing(std::chrono::milliseconds delay) { g_job_delay_ms = delay.count(); }

void install_app_scheme(WebViewHost& host) {
    if (g_object_get_data(G_OBJECT(host.context), kRegisteredKey)) return;  // once per context
    g_object_set_data(G_OBJECT(host.context), kRegisteredKey, GINT_TO_POINTER(1));

    auto* service = new std::shared_ptr<SchemeService>(std::make_shared<SchemeService>(
        host.shell.context, start_origin_for_window(host.shell.context, host.window_label)));
    webkit_web_context_register_uri_scheme(
        host.context, kAppScheme,
        [](WebKitURISchemeRequest* request, gpointer data) {
            (*static_cast<std::shared_ptr<SchemeService>*>(data))->start(request);
        },
        service, [](gpointer data) { delete static_cast<std::shared_ptr<SchemeService>*>(data); });

    WebKitSecurityManager* security = webkit_web_context_get_security_manager(host.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace vantoro::gtk
