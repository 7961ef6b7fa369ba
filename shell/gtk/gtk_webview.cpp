// Translates the controller's port calls into WebKitWebView calls.
#include "shell/gtk/gtk_webview.h"

#include <memory>

namespace vantoro::gtk {
namespace {

// Written by attach and read by controller_of; both must use the same key.
constexpr const char* kRecordKey = "vantoro-webview-record";

}  // namespace

WebViewRecord::WebViewRecord(Shell& shell, const WindowPlan& plan) {
    // Set up before the controller, which receives this object as its port: a call to acquire
    // before attach then finds an initialised, empty reference.
    g_weak_ref_init(&webview_, nullptr);
    controller_ = std::make_unique<WebViewController>(
        *this, WebViewController::Setup{*shell.bridge,
                                        {plan.label, plan.webview_label},
                                        plan.theme,
                                        [](std::function<void()> job) { on_main(std::move(job)); }});
}

WebViewRecord::~WebViewRecord() {
    // The controller goes while the weak reference is still usable, since it may call back into
    // this port as it is destroyed.
    controller_.reset();
    g_weak_ref_clear(&webview_);
}

void WebViewRecord::attach(WebKitWebView* webview) {
    g_weak_ref_set(&webview_, webview);
    // The record must already be owned by a shared_ptr, or shared_from_this throws. GLib frees the
    // share when the web view is finalised or the key is set again.
    g_object_set_data_full(G_OBJECT(webview), kRecordKey, new RecordShare{shared_from_this()}, free_record_share);
}

GObjectPtr<WebKitWebView> WebViewRecord::acquire() {
    return GObjectPtr<WebKitWebView>::adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&webview_)));
}

void WebViewRecord::evaluate(const std::string& script) {
    // Without a web view the script is dropped. No callback is given, so its result and errors are
    // discarded.
    if (GObjectPtr<WebKitWebView> view = acquire())
        webkit_web_view_evaluate_javascript(view.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
}

void WebViewRecord::reload() {
    if (GObjectPtr<WebKitWebView> view = acquire()) webkit_web_view_reload(view.get());
}

void WebViewRecord::later(std::function<void()> job) { run_later(std::move(job)); }

bool WebViewRecord::process_unresponsive() {
    GObjectPtr<WebKitWebView> view = acquire();
    // A web view that is gone counts as not unresponsive.
    return view && !webkit_web_view_get_is_web_process_responsive(view.get());
}

// Runs a trivial script and calls answered only if it completes; with no web view, or on an error,
// answered is never called.
void WebViewRecord::probe(std::function<void()> answered) {
    GObjectPtr<WebKitWebView> view = acquire();
    if (!view) return;
    webkit_web_view_evaluate_javascript(
        view.get(), "0", 1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the heap copy made below, so it is freed on success and failure alike.
            std::unique_ptr<std::function<void()>> answered(static_cast<std::function<void()>*>(data));
            GError* error = nullptr;
            if (GObjectPtr<JSCValue>::adopt(
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)))
                (*answered)();
            if (error) g_error_free(error);
        },
        new std::function<void()>(std::move(answered)));
}

void WebViewRecord::end_content_process() {
    if (GObjectPtr<WebKitWebView> view = acquire()) webkit_web_view_terminate_web_process(view.get());
}

WebViewController* controller_of(WebKitWebView* webview) {
    auto* share = static_cast<RecordShare*>(g_object_get_data(G_OBJECT(webview), kRecordKey));
    // The pointer is borrowed and lasts only as long as the record.
    return share ? &share->record->controller() : nullptr;
}

}  // namespace vantoro::gtk
