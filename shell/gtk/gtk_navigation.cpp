// Navigation and response policy, new windows, page loads and content-process crashes:
// each signal becomes a call of the web view's controller.
#include <optional>

#include "shell/gtk/gtk_heap.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/gtk/gtk_webview.h"

namespace vantoro::gtk {
namespace {

void apply(NavigationDecision decision, WebKitPolicyDecision* d) {
    switch (decision) {
        case NavigationDecision::Allow: webkit_policy_decision_use(d); break;
        case NavigationDecision::Cancel: webkit_policy_decision_ignore(d); break;
        case NavigationDecision::Download: webkit_policy_decision_download(d); break;
    }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer data) {
    const WebViewController& controller = record_controller(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // The engine starts download-attribute links itself; it marks no action.
            apply(controller.navigation_action(uri ? uri : "", false, true), d);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(d);
            apply(controller.response(webkit_response_policy_decision_is_mime_type_supported(rd)), d);
            return TRUE;
        }
    }
    return FALSE;
}

// No second window: window.open returns null and the page stays.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    record_controller(data).content_process_ended();
}

GdkRGBA to_gdk(Rgba c) { return GdkRGBA{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f}; }

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_COMMITTED) {
        if (const std::optional<Rgba> background = record_controller(data).document_committed(uri ? uri : "")) {
            const GdkRGBA color = to_gdk(*background);
            webkit_web_view_set_background_color(view, &color);
        }
    } else if (event == WEBKIT_LOAD_FINISHED) {
        record_controller(data).load_finished(uri ? uri : "");
        release_start_up_heap_soon();
    }
}

}  // namespace

void install_navigation(WebViewHost& host) {
    WebKitWebView* view = host.webview;
    WebViewRecord* record = host.record.get();
    if (const std::optional<Rgba> background = record->controller().initial_background()) {
        const GdkRGBA color = to_gdk(*background);
        webkit_web_view_set_background_color(view, &color);
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), record);
    g_signal_connect(view, "create", G_CALLBACK(on_create), record);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), record);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), record);
    // The document title is deliberately not watched: the window keeps its own title.
    // A failed load is not handled: no substitute page, not even the engine's own error
    // page, so the view keeps what it showed before (nothing, at start-up).
    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer) -> gboolean {
                         return TRUE;
                     }),
                     nullptr);
}

}  // namespace vantoro::gtk
