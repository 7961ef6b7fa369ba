#pragma once
// What the GTK bridge files share about one web view: the record the ipc scheme, the
// script messages and the event path each hold, and the hops they make.
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

#include "bridge/script_batch.h"
#include "bridge/bridge.h"
#include "bridge/request_work.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/gtk_scheme_answer.h"
#include "shell/shell_event.h"

namespace vantoro::gtk {

struct WebViewHost;

// Hands the web view's shell events (drag and drop, theme) to the event path.
class BridgeEventSink : public ShellEventSink {
public:
    void emit_to(const std::string& label, const ShellEvent& event) override;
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
    GObjectPtr<WebKitWebView> acquire() {
        return GObjectPtr<WebKitWebView>::adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&webview)));
    }
};

// Signal and scheme data: one share of the record.
struct ViewHandle {
    std::shared_ptr<BridgeView> view;
};
inline void free_view_handle(gpointer data) { delete static_cast<ViewHandle*>(data); }
inline void free_view_closure(gpointer data, GClosure*) { free_view_handle(data); }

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

// Parsing off the main thread resumes on it.
const WorkPlaces& work_places();
// The record of a request that resumes after a hop, or null once its web view is gone.
BridgeView* live_view(const std::shared_ptr<BridgeView>& view);
// Runs script in the page, unless the document it is for has gone by then.
void evaluate_in(std::weak_ptr<BridgeView> weak, PageAnswers::Document document, PageScript script);
// Answers are for the document that asked: follow the main frame's commits.
void watch_documents(const std::shared_ptr<BridgeView>& view, WebKitWebView* webview);

// The three parts of the bridge on one web view.
void install_ipc_scheme(WebViewHost& host, const std::shared_ptr<BridgeView>& view);
void install_script_messages(WebViewHost& host, const std::shared_ptr<BridgeView>& view);
void install_page_scripts(WebViewHost& host);

}  // namespace vantoro::gtk
