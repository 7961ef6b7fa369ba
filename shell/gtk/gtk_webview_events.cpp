// Translates the web view's signals into the core's navigation, download, drag, dialog
// and page-load decisions.
#include "shell/gtk/gtk_webview_events.h"

#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "shell/crash_reload.h"
#include "shell/download_session.h"
#include "shell/downloads.h"
#include "shell/drag.h"
#include "shell/gtk/gtk_bridge.h"
#include "shell/gtk/gtk_delay_port.h"
#include "shell/gtk/gtk_heap.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/mouse_buttons.h"
#include "shell/navigation.h"
#include "shell/page_prompts.h"
#include "support/diagnostics.h"

namespace vantoro::gtk {
namespace {

constexpr const char* kStateKey = "vantoro-webview-events";
constexpr guint kGtkBackButton = 8;
constexpr guint kGtkForwardButton = 9;

// Per web view state of the hooks; owned by the web view and freed with it.
struct EventsState {
    explicit EventsState(WebKitWebView* view)
        : webview(view), scripts([view](const std::string& script) {
              webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
          }) {}
    ~EventsState() {
        if (session) {
            if (download_handler) g_signal_handler_disconnect(session, download_handler);
            g_object_unref(session);
        }
    }

    WebKitWebView* webview;
    std::string window_label;
    NavigationChain navigation = builtin_navigation_chain();
    std::vector<PageLoadHook> page_load_hooks;  // none of the built-in groups watches loads
    EarlyScriptQueue scripts;
    ShellEventSink* sink = nullptr;  // none: the bridge's event channel
    WebKitNetworkSession* session = nullptr;
    gulong download_handler = 0;

    // A drag whose file list is still loading reports its enter once the list arrives.
    bool drag_entered = false;
    bool drag_enter_pending = false;
    DragPosition drag_position;

    unsigned extra_buttons_held = 0;

    // Declared in this order so that a waiting reload is cancelled before its port goes.
    GlibDelayPort delays;
    std::function<CrashClock::time_point()> crash_clock;  // none: the steady clock
    CrashReloader crashes{delays, [view = webview] { webkit_web_view_reload(view); },
                          [this] { return crash_clock ? crash_clock() : CrashClock::now(); }};
};

EventsState* state_of(WebKitWebView* webview) {
    return static_cast<EventsState*>(g_object_get_data(G_OBJECT(webview), kStateKey));
}

// ---- navigation, new windows, responses ------------------------------------------------

void apply(NavigationDecision decision, WebKitPolicyDecision* d) {
    switch (decision) {
        case NavigationDecision::Allow: webkit_policy_decision_use(d); break;
        case NavigationDecision::Cancel: webkit_policy_decision_ignore(d); break;
        case NavigationDecision::Download: webkit_policy_decision_download(d); break;
    }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer data) {
    auto* st = static_cast<EventsState*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // The engine starts download-attribute links itself; it marks no action.
            apply(decide_navigation_action(st->navigation, uri ? uri : "", false, true), d);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(d);
            apply(decide_response(webkit_response_policy_decision_is_mime_type_supported(rd)), d);
            return TRUE;
        }
    }
    return FALSE;
}

// No second window: window.open returns null and the page stays.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// ---- downloads -----------------------------------------------------------------------

constexpr const char* kDownloadIdKey = "vantoro-download-id";

// One for the process: downloads belong to the network session, not to a web view.
DownloadSession& download_session() {
    static PosixDownloadFileSystem fs;
    static DownloadSession session(fs, [](std::string line) { report_diagnostic("download", std::move(line)); });
    return session;
}

DownloadSession::Id download_id(WebKitDownload* download) {
    return GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(download), kDownloadIdKey));
}

// GLib answers the home directory itself when no download folder is configured; the core
// reads that as none.
std::optional<std::string> user_download_folder() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return dir ? std::optional<std::string>(dir) : std::nullopt;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    download_session().failed(download_id(download), {cancelled, error ? error->message : ""});
}

// Also emitted after a failure, which the session has already ended.
void on_download_finished(WebKitDownload* download, gpointer) { download_session().finished(download_id(download)); }

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    const auto begun = download_session().begin(uri ? uri : "", suggested ? suggested : "",
                                                {user_download_folder(), home_directory(), working_directory()});
    if (!begun) {
        webkit_download_cancel(download);
        return TRUE;
    }
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, begun->engine_path.c_str());
    g_object_set_data(G_OBJECT(download), kDownloadIdKey, GSIZE_TO_POINTER(begun->id));
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
    return TRUE;
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

// ---- file picker ---------------------------------------------------------------------

void hand_files_to_page(WebKitFileChooserRequest* request, GListModel* files) {
    std::vector<std::string> paths;
    if (files) {
        const guint n = g_list_model_get_n_items(files);
        for (guint i = 0; i < n; ++i) {
            GFile* f = G_FILE(g_list_model_get_item(files, i));
            if (char* p = g_file_get_path(f)) {
                paths.emplace_back(p);
                g_free(p);
            }
            g_object_unref(f);
        }
    }
    if (paths.empty()) {
        webkit_file_chooser_request_cancel(request);
        return;
    }
    std::vector<const gchar*> ptrs;
    for (const auto& p : paths) ptrs.push_back(p.c_str());
    ptrs.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, ptrs.data());
}

// GTK 4.8 here: the native chooser (a portal where one runs) and a message dialog.
gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
    auto* parent = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view)));
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                         webkit_file_chooser_request_get_select_multiple(request));
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    g_object_ref(request);
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                         auto* req = static_cast<WebKitFileChooserRequest*>(data);
                         GListModel* files = response == GTK_RESPONSE_ACCEPT
                                                 ? gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog))
                                                 : nullptr;
                         hand_files_to_page(req, files);
                         if (files) g_object_unref(files);
                         g_object_unref(req);
                         g_object_unref(dialog);
                     }),
                     request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return TRUE;
}

// ---- camera and microphone ------------------------------------------------------------

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;  // the engine denies
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const char* uri = webkit_web_view_get_uri(view);
    const MediaPrompt prompt = media_permission_prompt(uri ? uri : "", webkit_user_media_permission_is_for_audio_device(media),
                                                       webkit_user_media_permission_is_for_video_device(media),
                                                       webkit_user_media_permission_is_for_display_device(media));
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view))),
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", prompt.message.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", prompt.detail.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), prompt.deny.c_str(), GTK_RESPONSE_REJECT, prompt.allow.c_str(),
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    g_object_ref(request);
    // Any answer but Allow (closing the dialog included) denies.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                         auto* req = static_cast<WebKitPermissionRequest*>(data);
                         if (response == GTK_RESPONSE_ACCEPT) {
                             webkit_permission_request_allow(req);
                         } else {
                             webkit_permission_request_deny(req);
                         }
                         g_object_unref(req);
                         gtk_window_destroy(GTK_WINDOW(d));
                     }),
                     request);
    gtk_window_present(GTK_WINDOW(dialog));
    return TRUE;
}

// ---- JavaScript dialogs, crashes, loads -------------------------------------------------

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    ScriptDialogKind kind = ScriptDialogKind::Alert;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: kind = ScriptDialogKind::Alert; break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: kind = ScriptDialogKind::Confirm; break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: kind = ScriptDialogKind::Prompt; break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: kind = ScriptDialogKind::BeforeUnload; break;
    }
    const ScriptDialogAnswer answer = script_dialog_answer(kind);
    if (kind == ScriptDialogKind::Confirm || kind == ScriptDialogKind::BeforeUnload) {
        webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
    } else if (kind == ScriptDialogKind::Prompt) {
        webkit_script_dialog_prompt_set_text(dialog, answer.text ? answer.text->c_str() : nullptr);
    }
    return TRUE;  // handled: nothing is shown
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    static_cast<EventsState*>(data)->crashes.content_process_ended();
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* st = static_cast<EventsState*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_COMMITTED) {
        report_page_load(st->page_load_hooks, PageLoadEvent::Started, uri ? uri : "");
        st->scripts.navigation_committed();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        report_page_load(st->page_load_hooks, PageLoadEvent::Finished, uri ? uri : "");
        release_start_up_heap_soon();
    }
}

// ---- file drags ------------------------------------------------------------------------

struct PostedEvent {
    WebKitWebView* webview;  // referenced while posted
    ShellEvent event;
};

// Drag messages reach the window on a later turn of the loop, as the platform posts them.
void post_shell_event(EventsState* st, ShellEvent event) {
    auto* posted = new PostedEvent{WEBKIT_WEB_VIEW(g_object_ref(st->webview)), std::move(event)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<PostedEvent*>(data);
            EventsState* s = state_of(p->webview);
            if (!s) return G_SOURCE_REMOVE;
            if (s->sink) {
                s->sink->emit_to(s->window_label, p->event);
            } else {
                emit_event(s->window_label, p->event.name, p->event.payload);
            }
            return G_SOURCE_REMOVE;
        },
        posted,
        [](gpointer data) {
            auto* p = static_cast<PostedEvent*>(data);
            g_object_unref(p->webview);
            delete p;
        });
}

std::vector<std::string> dragged_paths(const GValue* value) {
    std::vector<std::string> paths;
    if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return paths;
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
    if (!list) return paths;
    GSList* files = gdk_file_list_get_files(list);
    for (GSList* l = files; l; l = l->next) {
        if (char* p = g_file_get_path(G_FILE(l->data))) {
            paths.emplace_back(p);
            g_free(p);
        }
    }
    g_slist_free(files);
    return paths;
}

void send_enter(EventsState* st, const GValue* value) {
    st->drag_enter_pending = false;
    st->drag_entered = true;
    post_shell_event(st, drag_event(DragPhase::Enter, dragged_paths(value), st->drag_position));
}

GdkDragAction on_drag_enter(GtkDropTarget* target, double x, double y, gpointer data) {
    auto* st = static_cast<EventsState*>(data);
    st->drag_position = drag_position(x, y);
    st->drag_entered = false;
    st->drag_enter_pending = true;
    if (const GValue* value = gtk_drop_target_get_value(target)) send_enter(st, value);
    return GDK_ACTION_COPY;
}

void on_drag_value(GtkDropTarget* target, GParamSpec*, gpointer data) {
    auto* st = static_cast<EventsState*>(data);
    if (const GValue* value = gtk_drop_target_get_value(target); value && st->drag_enter_pending) send_enter(st, value);
}

GdkDragAction on_drag_motion(GtkDropTarget*, double x, double y, gpointer data) {
    auto* st = static_cast<EventsState*>(data);
    st->drag_position = drag_position(x, y);
    if (st->drag_entered) post_shell_event(st, drag_event(DragPhase::Over, {}, st->drag_position));
    return GDK_ACTION_COPY;
}

gboolean on_drag_drop(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
    auto* st = static_cast<EventsState*>(data);
    st->drag_position = drag_position(x, y);
    if (st->drag_enter_pending) send_enter(st, value);
    post_shell_event(st, drag_event(DragPhase::Drop, dragged_paths(value), st->drag_position));
    st->drag_entered = false;
    return TRUE;
}

void on_drag_leave(GtkDropTarget*, gpointer data) {
    auto* st = static_cast<EventsState*>(data);
    if (st->drag_enter_pending) send_enter(st, nullptr);
    if (st->drag_entered) post_shell_event(st, drag_event(DragPhase::Leave, {}, st->drag_position));
    st->drag_entered = false;
}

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
    GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(view));
    const guint n = g_list_model_get_n_items(controllers);
    for (guint i = 0; i < n; ++i) {
        GObject* c = G_OBJECT(g_list_model_get_item(controllers, i));
        if (GTK_IS_DROP_TARGET_ASYNC(c)) {
            const gulong engine = g_signal_handler_find(c, G_SIGNAL_MATCH_ID, accept, 0, nullptr, nullptr, nullptr);
            g_object_set_data(c, kEngineAcceptKey, reinterpret_cast<gpointer>(uintptr_t(engine)));
            g_signal_connect(c, "accept", G_CALLBACK(refuse_file_drags), nullptr);
        }
        g_object_unref(c);
    }
    g_object_unref(controllers);
}

void install_drop_target(EventsState* st) {
    keep_file_drags_from_the_engine(st->webview);
    GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    gtk_drop_target_set_preload(target, TRUE);
    // Capture phase: the web view never sees the drag, so it neither navigates to the
    // file nor tells the page.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
    g_signal_connect(target, "enter", G_CALLBACK(on_drag_enter), st);
    g_signal_connect(target, "notify::value", G_CALLBACK(on_drag_value), st);
    g_signal_connect(target, "motion", G_CALLBACK(on_drag_motion), st);
    g_signal_connect(target, "drop", G_CALLBACK(on_drag_drop), st);
    g_signal_connect(target, "leave", G_CALLBACK(on_drag_leave), st);
    gtk_widget_add_controller(GTK_WIDGET(st->webview), GTK_EVENT_CONTROLLER(target));
}

// ---- back and forward mouse buttons ----------------------------------------------------

void view_screen_origin(GtkWidget* view, double& sx, double& sy) {
    sx = sy = 0;
    GtkNative* native = gtk_widget_get_native(view);
    if (!native) return;
    graphene_point_t in_native{};
    const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
    if (gtk_widget_compute_point(view, GTK_WIDGET(native), &origin, &in_native)) {
        double tx = 0, ty = 0;
        gtk_native_get_surface_transform(native, &tx, &ty);
        sx = in_native.x + tx;
        sy = in_native.y + ty;
    }
    GdkSurface* surface = gtk_native_get_surface(native);
    if (surface && GDK_IS_X11_SURFACE(surface)) {
        Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        const int scale = gdk_surface_get_scale_factor(surface);
        int rx = 0, ry = 0;
        ::Window child = 0;
        XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &rx, &ry,
                              &child);
        sx += double(rx) / scale;
        sy += double(ry) / scale;
    }
}

unsigned held_standard_buttons(GdkModifierType state) {
    unsigned b = 0;
    if (state & GDK_BUTTON1_MASK) b |= kPrimaryButtonBit;
    if (state & GDK_BUTTON3_MASK) b |= kSecondaryButtonBit;
    if (state & GDK_BUTTON2_MASK) b |= kAuxiliaryButtonBit;
    return b;
}

void on_extra_button(GtkGestureClick* gesture, int n_press, double x, double y, EventsState* st, bool pressed) {
    const guint platform_button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    const auto button = extra_button_for(platform_button, kGtkBackButton, kGtkForwardButton);
    if (!button) {
        // Other buttons belong to the web view's own mouse handling.
        gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
        return;
    }
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
    const unsigned bit = *button == kBackButton ? kBackButtonBit : kForwardButtonBit;
    if (pressed) {
        st->extra_buttons_held |= bit;
    } else {
        st->extra_buttons_held &= ~bit;
    }
    const GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
    ExtraButtonEvent e;
    e.pressed = pressed;
    e.button = *button;
    e.buttons = held_standard_buttons(state) | st->extra_buttons_held;
    e.detail = n_press;
    e.ctrl = state & GDK_CONTROL_MASK;
    e.meta = state & (GDK_META_MASK | GDK_SUPER_MASK);
    e.shift = state & GDK_SHIFT_MASK;
    e.alt = state & GDK_ALT_MASK;
    e.x = x;
    e.y = y;
    double sx = 0, sy = 0;
    view_screen_origin(GTK_WIDGET(st->webview), sx, sy);
    e.screen_x = sx + x;
    e.screen_y = sy + y;
    const std::string script = extra_button_script(e);
    webkit_web_view_evaluate_javascript(st->webview, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void install_extra_buttons(EventsState* st) {
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);  // any; others are denied
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    g_signal_connect(click, "pressed", G_CALLBACK(+[](GtkGestureClick* g, int n, double x, double y, gpointer d) {
                         on_extra_button(g, n, x, y, static_cast<EventsState*>(d), true);
                     }),
                     st);
    g_signal_connect(click, "released", G_CALLBACK(+[](GtkGestureClick* g, int n, double x, double y, gpointer d) {
                         on_extra_button(g, n, x, y, static_cast<EventsState*>(d), false);
                     }),
                     st);
    gtk_widget_add_controller(GTK_WIDGET(st->webview), GTK_EVENT_CONTROLLER(click));
}

}  // namespace

EarlyScriptQueue* early_script_queue(WebKitWebView* webview) {
    EventsState* st = state_of(webview);
    return st ? &st->scripts : nullptr;
}

void set_shell_event_sink(WebKitWebView* webview, ShellEventSink* sink) {
    if (EventsState* st = state_of(webview)) st->sink = sink;
}

void set_crash_reload_clock(WebKitWebView* webview, std::function<CrashClock::time_point()> now) {
    if (EventsState* st = state_of(webview)) st->crash_clock = std::move(now);
}

void install_webview_events(WebViewHost& host) {
    WebKitWebView* view = host.webview;
    auto* st = new EventsState(view);
    st->window_label = host.window_label;
    g_object_set_data_full(G_OBJECT(view), kStateKey, st, [](gpointer p) { delete static_cast<EventsState*>(p); });

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), st);
    g_signal_connect(view, "create", G_CALLBACK(on_create), st);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), st);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), st);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), st);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), st);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), st);
    // The document title is deliberately not watched: the window keeps its own title.
    // A failed load is not handled: no substitute page, not even the engine's own error
    // page, so the view keeps what it showed before (nothing, at start-up).
    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer) -> gboolean {
                         return TRUE;
                     }),
                     nullptr);

    WebKitNetworkSession* session = host.session ? host.session : webkit_web_view_get_network_session(view);
    if (session) {
        st->session = WEBKIT_NETWORK_SESSION(g_object_ref(session));
        st->download_handler = g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
    }

    if (host.plan.drag_drop_enabled) install_drop_target(st);
    install_extra_buttons(st);

    if (const std::optional<std::string>& script = host.plan.zoom_script) {
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
        WebKitUserScript* user = webkit_user_script_new(script->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user);
        webkit_user_script_unref(user);
    }
}

}  // namespace vantoro::gtk
