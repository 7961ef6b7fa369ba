// The app scheme on WebKitGTK: requests come in on the main thread, are served on the task
// pool, and the worker's answer goes back to the main context through the scheme record,
// where the core's liveness check runs before each platform call (WebKitGTK objects are
// main-thread only).
#include "shell/gtk/gtk_app_scheme.h"

#include <atomic>
#include <memory>
#include <thread>

#include "shell/gtk/gtk_scheme_answer.h"
#include "shell/gtk/gtk_scheme_request.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/scheme/app_scheme_handler.h"

namespace vantoro::gtk {
namespace {

// Every service passes this same address to its SchemeRequests, so the counts add up over all
// contexts in the process.
SchemeCounters g_counters;
// Atomic because workers read it while another thread may set it.
std::atomic<std::int64_t> g_job_delay_ms{0};

class SchemeService {
public:
    SchemeService(const Context& context, std::string origin)
        : handler_(context.assets, std::move(origin), kAppScheme),
          requests_(std::make_shared<SchemeRequests>(&g_counters)) {
        handler_.set_before_serve([] {
            // Read anew for each job, so a changed delay also reaches services already built; 0
            // skips the sleep.
            if (auto ms = g_job_delay_ms.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        });
    }

    void start(WebKitURISchemeRequest* request) {
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        auto record =
            make_scheme_request(uri ? uri : "", scheme_request_method(request), scheme_request_headers(request));

        SchemeResponder respond = requests_->responder(requests_->start(request));
        if (!record) return std::move(respond)(unrepresentable_request_answer());
        auto shared = std::make_shared<SchemeResponder>(std::move(respond));
        handler_.handle(std::move(*record), Responder([shared](SchemeResponse response) {
                            std::move(*shared)(scheme_answer(std::move(response)));
                        }));
    }

private:
    AppSchemeHandler handler_;
    std::shared_ptr<SchemeRequests> requests_;
};

constexpr const char* kRegisteredKey = "vantoro-app-scheme";

}  // namespace

AppSchemeCounters app_scheme_counters() {
    // The order must match the fields of AppSchemeCounters. Each load is separate, so the numbers
    // may not belong to one instant while requests run.
    return {g_counters.starts.load(), g_counters.stops.load(), g_counters.responses.load(),
            g_counters.data.load(),   g_counters.finishes.load(), g_counters.dropped.load()};
}

void set_app_scheme_job_delay_for_testing(std::chrono::milliseconds delay) { g_job_delay_ms = delay.count(); }

void install_app_scheme(WebViewHost& host) {
    if (g_object_get_data(G_OBJECT(host.context), kRegisteredKey)) return;  // once per context
    g_object_set_data(G_OBJECT(host.context), kRegisteredKey, GINT_TO_POINTER(1));

    auto* service =
        new SchemeService(host.shell.context, start_origin_for_window(host.shell.context, host.window_label));
    register_scheme(
        host.context, kAppScheme,
        [](WebKitURISchemeRequest* request, gpointer data) { static_cast<SchemeService*>(data)->start(request); },
        service, [](gpointer data) { delete static_cast<SchemeService*>(data); });
}

}  // namespace vantoro::gtk
