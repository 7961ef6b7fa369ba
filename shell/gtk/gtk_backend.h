#pragma once
// The Linux back end (shell/backend/backend_contract.h): GtkApplication, the main window
// and its WebKitWebView.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/backend/backend_contract.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/gtk_main_loop.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/linux/renderer_choice.h"

namespace vantoro::gtk {

struct GtkOptions {
    // Website data and cache; empty means the XDG directories named by the identifier.
    std::string data_dir;
    std::string cache_dir;
    // Tests run several shells at once: no single-instance registration.
    bool non_unique = false;
    // Start-up seam: make window creation fail for real.
    bool fail_window_creation = false;
    // Called once the main window and its web view exist (tests drive the page from here).
    std::function<void(WebViewHost&)> on_window_created;
};

class GtkBackend final : public Backend, public Platform {
public:
    explicit GtkBackend(GtkOptions options = {});
    ~GtkBackend() override;

    Platform& platform() override { return *this; }
    Result<void> construct(Shell& shell) override;
    Result<int> run(Shell& shell) override;
    void remove_left_downloads(const std::atomic<bool>& stop) override { gtk::remove_left_downloads(stop); }

    std::optional<MonitorInfo> primary_monitor() override;
    Result<WindowId> create_window(const WindowPlan& plan) override;
    void destroy_window(WindowId id) override;
    void end_page_processes(WindowId id) override;
    void stop_loop() override;

    GtkApplication* application() const { return app_.get(); }
    WebViewHost* host(WindowId id);

private:
    struct Window;
    static void on_activate(GtkApplication* app, gpointer self);
    static void on_open(GApplication* app, GFile** files, gint n, const gchar* hint, gpointer self);
    static gboolean on_close_request(GtkWindow* window, gpointer data);
    static void on_destroy(GtkWidget* widget, gpointer data);
    static gboolean on_termination_signal(gpointer self);
    void launch();
    // The steps of create_window.
    static void attach_before_webview(WebViewHost& host);
    static void attach_after_webview(WebViewHost& host);
    static void size_and_place(Window& w, const WindowPlan& plan);

    GtkOptions options_;
    RendererChoice renderer_;
    Shell* shell_ = nullptr;
    GObjectPtr<GtkApplication> app_;
    std::unique_ptr<NativeEvents> events_;
    std::map<WindowId, std::unique_ptr<Window>> windows_;
    WindowId next_id_ = 1;
    std::optional<Error> run_error_;
    std::vector<guint> signal_sources_;
    bool held_ = false;
};

}  // namespace vantoro::gtk
