// File drags over the web view: the shell takes every file drag, hands it to the web
// view's controller and never to the engine, so pages see nothing of it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/webview/drag.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/gtk/gtk_webview.h"

namespace vantoro::gtk {
namespace {

std::vector<std::string> dragged_paths(const GValue* value) {
    std::vector<std::string> paths;
    if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return paths;
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
    if (!list) return paths;
    GSList* files = gdk_file_list_get_files(list);
    for (GSList* l = files; l; l = l->next) {
        const std::unique_ptr<char, decltype(&g_free)> p(g_file_get_path(G_FILE(l->data)), g_free);
        if (p) paths.emplace_back(p.get());
    }
    g_slist_free(files);
    return paths;
}

GdkDragAction on_drag_enter(GtkDropTarget* target, double x, double y, gpointer data) {
    std::optional<std::vector<std::string>> paths;
    if (const GValue* value = gtk_drop_target_get_value(target)) paths = dragged_paths(value);
    record_controller(data).drag_entered(drag_position(x, y), std::move(paths));
    return GDK_ACTION_COPY;
}

// The file list of a drag arrives after its enter.
void on_drag_value(GtkDropTarget* target, GParamSpec*, gpointer data) {
    if (const GValue* value = gtk_drop_target_get_value(target))
        record_controller(data).drag_files_arrived(dragged_paths(value));
}

GdkDragAction on_drag_motion(GtkDropTarget*, double x, double y, gpointer data) {
    record_controller(data).drag_moved(drag_position(x, y));
    return GDK_ACTION_COPY;
}

gboolean on_drag_drop(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
    record_controller(data).drag_dropped(drag_position(x, y), dragged_paths(value));
    return TRUE;
}

void on_drag_leave(GtkDropTarget*, gpointer data) { record_controller(data).drag_left(); }

// GTK hands a drag to every drop target under the pointer, whatever their phase, so the
// web view's own target must refuse file drags for the page to see nothing of them. Its
// "accept" handler answers first; for a file drag it is blocked for that one emission
// (by a hook that runs before handlers) and ours refuses instead.
constexpr const char* kEngineAcceptKey = "vantoro-engine-accept-handler";

bool offers_files(GdkDrop* drop) {
    return drop && gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST);
}

gboolean before_accept(GSignalInvocationHint*, guint n, const GValue* params, gpointer) {
    if (n < 2) return TRUE;
    GObject* target = G_OBJECT(g_value_get_object(&params[0]));
    const auto handler = gulong(reinterpret_cast<uintptr_t>(g_object_get_data(target, kEngineAcceptKey)));
    if (handler && offers_files(GDK_DROP(g_value_get_object(&params[1])))) g_signal_handler_block(target, handler);
    return TRUE;  // stay installed
}

gboolean refuse_file_drags(GtkDropTargetAsync* target, GdkDrop* drop, gpointer) {
    const auto handler = gulong(reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(target), kEngineAcceptKey)));
    if (!offers_files(drop)) return TRUE;  // not reached first: the engine's answer wins
    if (handler) g_signal_handler_unblock(target, handler);
    return FALSE;
}

void keep_file_drags_from_the_engine(WebKitWebView* view) {
    const guint accept = g_signal_lookup("accept", GTK_TYPE_DROP_TARGET_ASYNC);
    static const gulong hook = g_signal_add_emission_hook(accept, 0, before_accept, nullptr, nullptr);
    (void)hook;
    const auto controllers = GObjectPtr<GListModel>::adopt(gtk_widget_observe_controllers(GTK_WIDGET(view)));
    const guint n = g_list_model_get_n_items(controllers.get());
    for (guint i = 0; i < n; ++i) {
        const auto owned = GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(controllers.get(), i)));
        GObject* c = owned.get();
        if (GTK_IS_DROP_TARGET_ASYNC(c)) {
            const gulong engine = g_signal_handler_find(c, G_SIGNAL_MATCH_ID, accept, 0, nullptr, nullptr, nullptr);
            g_object_set_data(c, kEngineAcceptKey, reinterpret_cast<gpointer>(uintptr_t(engine)));
            g_signal_connect(c, "accept", G_CALLBACK(refuse_file_drags), nullptr);
        }
    }
}

void install_drop_target(WebKitWebView* view, WebViewRecord* record) {
    keep_file_drags_from_the_engine(view);
    GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    gtk_drop_target_set_preload(target, TRUE);
    // Capture phase: the web view never sees the drag, so it neither navigates to the
    // file nor tells the page.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
    g_signal_connect(target, "enter", G_CALLBACK(on_drag_enter), record);
    g_signal_connect(target, "notify::value", G_CALLBACK(on_drag_value), record);
    g_signal_connect(target, "motion", G_CALLBACK(on_drag_motion), record);
    g_signal_connect(target, "drop", G_CALLBACK(on_drag_drop), record);
    g_signal_connect(target, "leave", G_CALLBACK(on_drag_leave), record);
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));
}

}  // namespace

void install_drag(WebViewHost& host) {
    if (host.plan.drag_drop_enabled) install_drop_target(host.webview, host.record.get());
}

}  // namespace vantoro::gtk
