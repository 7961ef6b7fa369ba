#pragma once
// What each GTK concern (app scheme, bridge, web view events) gets while the main
// window's web view is prepared. Phase one runs before the web view exists (schemes,
// scripts, message handlers); phase two after it exists (signals).
#include <atomic>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/app/shell.h"
#include "shell/gtk/gtk_main_loop.h"
#include "shell/gtk/gtk_webview.h"
#include "shell/window/window_geometry.h"

namespace vantoro::gtk {

struct WebViewHost {
    Shell& shell;
    WindowPlan plan;  // what the core decided for this window and its web view
    std::string window_label;
    std::string webview_label;
    GtkApplication* app = nullptr;
    GtkWindow* window = nullptr;
    WebKitWebContext* context = nullptr;          // URI schemes
    WebKitUserContentManager* content = nullptr;  // user scripts, script message handlers
    WebKitNetworkSession* session = nullptr;      // downloads, persistent data
    WebKitWebView* webview = nullptr;             // set before phase two
    std::shared_ptr<WebViewRecord> record;        // the web view's controller and port
};

// Phase one (gtk_app_scheme.cpp; the bridge: gtk_ipc_scheme.cpp, gtk_script_messages.cpp,
// gtk_page_scripts.cpp).
void install_app_scheme(WebViewHost& host);
void install_ipc_scheme(WebViewHost& host);
void install_script_messages(WebViewHost& host);
void install_page_scripts(WebViewHost& host);
// Phase two, once the web view exists.
void install_navigation(WebViewHost& host);  // gtk_navigation.cpp
void install_downloads(WebViewHost& host);   // gtk_downloads.cpp
void install_ui(WebViewHost& host);          // gtk_ui.cpp
void install_drag(WebViewHost& host);        // gtk_drag.cpp
void install_mouse(WebViewHost& host);       // gtk_mouse.cpp
// Beside start-up, on a thread of its own (gtk_downloads.cpp).
void remove_left_downloads(const std::atomic<bool>& stop);
// Before any window exists (gtk_menu.cpp).
void install_menu(GtkApplication* app, Shell& shell, NativeEvents& events);

}  // namespace vantoro::gtk
