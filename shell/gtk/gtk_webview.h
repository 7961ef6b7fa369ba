#pragma once
// The one GTK record of a web view: its core controller, the port the controller talks
// to, and the ipc scheme's requests. Created with the window, before the web view, and
// handed to every installer; shares of it are the signal and scheme data, so nothing
// outlives it. It holds the web view only weakly: nothing here keeps a closed page alive.
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/app/shell.h"
#include "shell/backend/backend_contract.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/gtk_delay_port.h"
#include "shell/gtk/gtk_main_loop.h"
#include "shell/gtk/gtk_scheme_answer.h"
#include "shell/window/window_geometry.h"

namespace vantoro::gtk {

class WebViewRecord final : public WebViewPort, public std::enable_shared_from_this<WebViewRecord> {
public:
    WebViewRecord(Shell& shell, const WindowPlan& plan);
    ~WebViewRecord() override;
    WebViewRecord(const WebViewRecord&) = delete;
    WebViewRecord& operator=(const WebViewRecord&) = delete;

    // The web view, once it exists; the only place the record learns it. The web view
    // keeps a share, so its own signal handlers may hold the record by plain pointer.
    void attach(WebKitWebView* webview);
    // A strong reference, or null before attach and once the web view is gone.
    GObjectPtr<WebKitWebView> acquire();

    WebViewController& controller() { return *controller_; }
    const std::shared_ptr<SchemeRequests>& ipc_requests() const { return ipc_requests_; }

    void evaluate(const std::string& script) override;
    void reload() override;
    DelayPort& delays() override { return delays_; }
    void later(std::function<void()> job) override;
    bool process_unresponsive() override;
    void probe(std::function<void()> answered) override;
    void end_content_process() override;

private:
    GWeakRef webview_;
    std::shared_ptr<SchemeRequests> ipc_requests_ = std::make_shared<SchemeRequests>();
    GlibDelayPort delays_;
    std::unique_ptr<WebViewController> controller_;  // after its port: a waiting reload goes first
};

// Signal and scheme data: one share of the record.
struct RecordShare {
    std::shared_ptr<WebViewRecord> record;
};
inline void free_record_share(gpointer data) { delete static_cast<RecordShare*>(data); }
inline void free_record_closure(gpointer data, GClosure*) { free_record_share(data); }

// The controller of the record a web view's own signal holds as its data.
inline WebViewController& record_controller(gpointer record) { return static_cast<WebViewRecord*>(record)->controller(); }

// The controller of a web view the shell made, or null (tests reach the page through it).
WebViewController* controller_of(WebKitWebView* webview);

}  // namespace vantoro::gtk
