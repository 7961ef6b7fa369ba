// The bridge's record of one GTK web view and the event path into its page; the ipc
// scheme, script messages and page scripts are installed from here.
#include "shell/gtk/gtk_bridge.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/gtk_bridge_view.h"
#include "shell/gtk/gtk_webview_events.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
namespace {

void emit_to_window(std::string_view window_label, const ShellEvent& event);

std::map<std::string, std::weak_ptr<BridgeView>, std::less<>>& views_by_label() {
    static std::map<std::string, std::weak_ptr<BridgeView>, std::less<>> views;
    return views;
}

gboolean flush_scripts(gpointer data) {
    std::shared_ptr<BridgeView> view = static_cast<std::weak_ptr<BridgeView>*>(data)->lock();
    if (!view) return G_SOURCE_REMOVE;
    std::vector<std::string> scripts = view->answers.take();
    GObjectPtr<WebKitWebView> webview = view->acquire();
    if (!webview) return G_SOURCE_REMOVE;  // the page went away; the answers have no one to go to
    for (const std::string& script : scripts)
        webkit_web_view_evaluate_javascript(webview.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<ViewHandle*>(data)->view->answers.document_changed();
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
            if (GObjectPtr<WebKitWebView> webview = v->acquire()) set_shell_event_sink(webview.get(), &v->sink);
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

void BridgeEventSink::emit_to(const std::string& label, const ShellEvent& event) { emit_to_window(label, event); }

const WorkPlaces& work_places() {
    static const WorkPlaces places{[](std::function<void()> job) { on_main(std::move(job)); }, nullptr};
    return places;
}

BridgeView* live_view(const std::shared_ptr<BridgeView>& view) {
    if (!view || !view->acquire()) return nullptr;
    return view.get();
}

void evaluate_in(std::weak_ptr<BridgeView> weak, PageAnswers::Document document, PageScript script) {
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

void watch_documents(const std::shared_ptr<BridgeView>& view, WebKitWebView* webview) {
    if (view->watched == webview) return;
    view->watched = webview;
    g_signal_connect_data(webview, "load-changed", G_CALLBACK(on_load_changed), new ViewHandle{view},
                          free_view_closure, GConnectFlags(0));
}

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

    install_ipc_scheme(host, view);
    install_script_messages(host, view);
    if (host.window)
        g_signal_connect_data(host.window, "notify::child", G_CALLBACK(on_window_child), new ViewHandle{view},
                              free_view_closure, GConnectFlags(0));
    install_page_scripts(host);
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
