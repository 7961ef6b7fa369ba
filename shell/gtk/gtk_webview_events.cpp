// Translates the web view's signals into calls of its controller and the core's download
// and dialog decisions.
#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/webview/download_session.h"
#include "shell/webview/drag.h"
#include "shell/gtk/gtk_heap.h"
#include "shell/gtk/gtk_webview_host.h"
#include "shell/gtk/gtk_webview_record.h"
#include "shell/webview/page_prompts.h"
#include "shell/webview/webview_controller.h"

namespace vantoro::gtk {
namespace {

// GTK's button numbers, which on_button passes to the core next to the number of the button
// concerned.
constexpr guint kGtkBackButton = 8;
constexpr guint kGtkForwardButton = 9;

// The web view's own signals hold its record by plain pointer: the web view keeps a share
// of it (WebViewRecord::attach) for as long as they can fire.
WebViewController& controller_of(gpointer data) { return static_cast<WebViewRecord*>(data)->controller(); }

// ---- navigation, new windows, responses ------------------------------------------------

void apply(NavigationDecision decision, WebKitPolicyDecision* d) {
    // The decision is settled before the signal handler returns, so no reference to it has to be
    // kept for later.
    switch (decision) {
        case NavigationDecision::Allow: webkit_policy_decision_use(d); break;
        case NavigationDecision::Cancel: webkit_policy_decision_ignore(d); break;
        case NavigationDecision::Download: webkit_policy_decision_download(d); break;
    }
}

// Puts navigations and responses to the controller and carries out its verdict. TRUE tells WebKit
// the decision has been made; the FALSE at the end leaves any other decision type to WebKit's
// default.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer data) {
    const WebViewController& controller = controller_of(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            // Both action types arrive as a navigation policy decision, so one path serves them. A
            // new-window action that is allowed still opens nothing, since on_create returns null.
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // The engine starts download-attribute links itself; it marks no action.
            apply(controller.navigation_action(uri ? uri : "", false, true), d);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            // Here the headers have arrived and the engine knows whether it can show the content
            // type. That one fact is all the controller gets to choose between showing, dropping
            // and downloading.
            auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(d);
            apply(controller.response(webkit_response_policy_decision_is_mime_type_supported(rd)), d);
            return TRUE;
        }
    }
    return FALSE;
}

// No second window: window.open returns null and the page stays.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// ---- downloads -----------------------------------------------------------------------

EngineDownloads::Token token_of(WebKitDownload* download) { return reinterpret_cast<EngineDownloads::Token>(download); }

// GLib answers the home directory itself when no download folder is configured; the core
// reads that as none.
std::optional<std::string> user_download_folder() {
    // Null when no such folder is known, passed on as no value so that the core can tell it from a
    // real path.
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return dir ? std::optional<std::string>(dir) : std::nullopt;
}

// g_error_matches answers false for a null error, so a failure without details is reported as not
// cancelled and with an empty message.
void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    process_downloads().failed(token_of(download), {cancelled, error ? error->message : ""});
}

// Also emitted after a failure, which the session has already ended.
void on_download_finished(WebKitDownload* download, gpointer) { process_downloads().finished(token_of(download)); }

// Asks the core where the file goes, under a token made from the download's address; the later
// finished and failed reports use the same token. The URL and the suggested name are only hints
// for the core, and either may be empty.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    const std::optional<std::string> path = process_downloads().destination(
        token_of(download), uri ? uri : "", suggested ? suggested : "", user_download_folder());
    // No path means the download is refused. The failed and finished handlers are not connected
    // yet, so this cancel is not reported back to the core as a failure.
    if (!path) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // With overwriting off, WebKit fails the download if the file exists by then, and
    // on_download_failed reports it.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, path->c_str());
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
    return TRUE;
}

// The destination is asked for later, once the response is known; until then the core has not
// heard of the download from here.
void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

// ---- file picker ---------------------------------------------------------------------

void hand_files_to_page(WebKitFileChooserRequest* request, GListModel* files) {
    // Only local paths can be given to the page. Three picked files of which one has no local path
    // give two entries, and if none has one the request is cancelled, just as when files is null.
    std::vector<std::string> paths;
    if (files) {
        const guint n = g_list_model_get_n_items(files);
        for (guint i = 0; i < n; ++i) {
            // Each item comes with a reference of its own, dropped at the bottom of the loop.
            GFile* f = G_FILE(g_list_model_get_item(files, i));
            if (char* p = g_file_get_path(f)) {
                paths.emplace_back(p);
                g_free(p);
            }
            g_object_unref(f);
        }
    }
    // Every request has to end in a selection or a cancel, or the page's file input would stay
    // open.
    if (paths.empty()) {
        webkit_file_chooser_request_cancel(request);
        return;
    }
    std::vector<const gchar*> ptrs;
    for (const auto& p : paths) ptrs.push_back(p.c_str());
    // The null entry marks the end of the array, since no length is passed. The other entries
    // point into paths, which has to stay unchanged until the call below is done.
    ptrs.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, ptrs.data());
}

// GTK 4.8 here: the native chooser (a portal where one runs) and a message dialog.
gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
    // The window that holds the web view becomes the parent, so the modal chooser blocks that
    // window.
    auto* parent = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view)));
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                         webkit_file_chooser_request_get_select_multiple(request));
    // Present only when the page's input restricts the types it accepts.
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    // Matched by the unref in the response handler: WebKit may drop its own reference once this
    // handler returns, long before the user has chosen.
    g_object_ref(request);
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                         auto* req = static_cast<WebKitFileChooserRequest*>(data);
                         // gtk_file_chooser_get_files returns a list the caller owns, so it is
                         // released below; on any other response there is none.
                         GListModel* files = response == GTK_RESPONSE_ACCEPT
                                                 ? gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog))
                                                 : nullptr;
                         hand_files_to_page(req, files);
                         if (files) g_object_unref(files);
                         g_object_unref(req);
                         // Ends the chooser's life: the reference held since its creation is the
                         // one dropped here.
                         g_object_unref(dialog);
                     }),
                     request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return TRUE;
}

// ---- camera and microphone ------------------------------------------------------------

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    // Other kinds of permission are not asked about: FALSE hands them back to WebKit, whose
    // default is to deny.
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;  // the engine denies
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const char* uri = webkit_web_view_get_uri(view);
    // The page's URL and three flags are all the core needs to word the question, so one dialog
    // covers a request for camera and microphone together. A null URL becomes an empty one.
    const MediaPrompt prompt = media_permission_prompt(uri ? uri : "", webkit_user_media_permission_is_for_audio_device(media),
                                                       webkit_user_media_permission_is_for_video_device(media),
                                                       webkit_user_media_permission_is_for_display_device(media));
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view))),
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", prompt.message.c_str());
    // As with the main message, the text is an argument and not the format, so percent signs in it
    // are harmless.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", prompt.detail.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), prompt.deny.c_str(), GTK_RESPONSE_REJECT, prompt.allow.c_str(),
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Makes Deny what the Enter key chooses, so access takes a deliberate click.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    // The request has to outlive this handler; the reference is given back once the response has
    // settled it.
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
                         // A dialog does not close itself on a response, so it is destroyed here,
                         // after the request has its answer.
                         gtk_window_destroy(GTK_WINDOW(d));
                     }),
                     request);
    gtk_window_present(GTK_WINDOW(dialog));
    return TRUE;
}

// ---- JavaScript dialogs, crashes, loads -------------------------------------------------

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    // Stays Alert for a dialog type the switch does not name; no result is then set.
    ScriptDialogKind kind = ScriptDialogKind::Alert;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: kind = ScriptDialogKind::Alert; break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: kind = ScriptDialogKind::Confirm; break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: kind = ScriptDialogKind::Prompt; break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: kind = ScriptDialogKind::BeforeUnload; break;
    }
    // The answer depends on the kind alone, not on the page or its message. It is set before
    // returning, so the script that opened the dialog carries on without waiting for a user.
    const ScriptDialogAnswer answer = script_dialog_answer(kind);
    if (kind == ScriptDialogKind::Confirm || kind == ScriptDialogKind::BeforeUnload) {
        // For a before-unload dialog, confirmed means that the page may be left.
        webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
    } else if (kind == ScriptDialogKind::Prompt) {
        // Null stands for a prompt that was dismissed, an empty string for one accepted without
        // text.
        webkit_script_dialog_prompt_set_text(dialog, answer.text ? answer.text->c_str() : nullptr);
    }
    return TRUE;  // handled: nothing is shown
}

// The reason is not passed on: a crash, a process over its memory limit and one ended through
// WebViewRecord::end_content_process all reach the controller the same way.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    controller_of(data).content_process_ended();
}

// GDK wants each channel from 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
GdkRGBA to_gdk(Rgba c) { return GdkRGBA{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f}; }

// Two of the load's stages matter here: committed, when the new document replaces the old one, and
// finished. The started and redirected events fall through both tests.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_COMMITTED) {
        // The controller may answer with a colour for this document; without one the view keeps
        // the background it has.
        if (const std::optional<Rgba> background = controller_of(data).document_committed(uri ? uri : "")) {
            const GdkRGBA color = to_gdk(*background);
            webkit_web_view_set_background_color(view, &color);
        }
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // WebKit sends this event for a load that failed, too, so it does not prove that the page
        // arrived.
        controller_of(data).load_finished(uri ? uri : "");
        release_start_up_heap_soon();
    }
}

// ---- file drags ------------------------------------------------------------------------

std::vector<std::string> dragged_paths(const GValue* value) {
    // Reads the local paths out of a drop value. A null value, one of another type and an empty
    // file list all give an empty result, so callers need no checks of their own.
    std::vector<std::string> paths;
    if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return paths;
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
    if (!list) return paths;
    // The caller owns the list's links but not the files in them, so g_slist_free is enough and
    // the files are not unreferenced.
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

// Keeps "not known yet" apart from "no usable files": without a value paths stays unset and
// on_drag_value delivers the files later, while a value without local paths gives an empty list.
GdkDragAction on_drag_enter(GtkDropTarget* target, double x, double y, gpointer data) {
    std::optional<std::vector<std::string>> paths;
    if (const GValue* value = gtk_drop_target_get_value(target)) paths = dragged_paths(value);
    controller_of(data).drag_entered(drag_position(x, y), std::move(paths));
    return GDK_ACTION_COPY;
}

// The file list of a drag arrives after its enter.
void on_drag_value(GtkDropTarget* target, GParamSpec*, gpointer data) {
    // The property also changes when the value is cleared at the end of a drag; the null check
    // keeps that from looking like an arrival of no files.
    if (const GValue* value = gtk_drop_target_get_value(target))
        controller_of(data).drag_files_arrived(dragged_paths(value));
}

GdkDragAction on_drag_motion(GtkDropTarget*, double x, double y, gpointer data) {
    controller_of(data).drag_moved(drag_position(x, y));
    // The answer is asked for again on each motion, so it has to repeat the action given on enter
    // for the drop to stay possible.
    return GDK_ACTION_COPY;
}

gboolean on_drag_drop(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
    // The drop brings its own value, so the paths are read afresh and do not depend on what was
    // reported earlier in the drag.
    controller_of(data).drag_dropped(drag_position(x, y), dragged_paths(value));
    return TRUE;
}

void on_drag_leave(GtkDropTarget*, gpointer data) { controller_of(data).drag_left(); }

// GTK hands a drag to every drop target under the pointer, whatever their phase, so the
// web view's own target must refuse file drags for the page to see nothing of them. Its
// "accept" handler answers first; for a file drag it is blocked for that one emission
// (by a hook that runs before handlers) and ours refuses instead.
constexpr const char* kEngineAcceptKey = "vantoro-engine-accept-handler";

// Looks only at the formats on offer, which are known before any data has been transferred.
bool offers_files(GdkDrop* drop) {
    return drop && gdk_content_formats_contain_gtype(gdk_drop_get_formats(drop), GDK_TYPE_FILE_LIST);
}

// Runs ahead of the handlers for each "accept" emission on any asynchronous drop target in the
// process. params[0] is the target and params[1] the drop; targets without the stored handler id
// are left alone.
gboolean before_accept(GSignalInvocationHint*, guint n, const GValue* params, gpointer) {
    if (n < 2) return TRUE;
    GObject* target = G_OBJECT(g_value_get_object(&params[0]));
    const auto handler = gulong(reinterpret_cast<uintptr_t>(g_object_get_data(target, kEngineAcceptKey)));
    // With the engine's handler blocked, refuse_file_drags is the next to be asked and its FALSE
    // stands. Blocks are counted, so each one needs its unblock there; both sides test
    // offers_files, which keeps them paired. For a drag of plain text nothing is blocked and the
    // engine answers as usual.
    if (handler && offers_files(GDK_DROP(g_value_get_object(&params[1])))) g_signal_handler_block(target, handler);
    return TRUE;  // stay installed
}

gboolean refuse_file_drags(GtkDropTargetAsync* target, GdkDrop* drop, gpointer) {
    const auto handler = gulong(reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(target), kEngineAcceptKey)));
    if (!offers_files(drop)) return TRUE;  // not reached first: the engine's answer wins
    // Lifts the block within the same emission, so the engine's handler is back in place for the
    // next drag.
    if (handler) g_signal_handler_unblock(target, handler);
    return FALSE;
}

// Handles the drop targets the web view has at this moment, so it has to run after the view is
// built; a controller added later is not covered.
void keep_file_drags_from_the_engine(WebKitWebView* view) {
    const guint accept = g_signal_lookup("accept", GTK_TYPE_DROP_TARGET_ASYNC);
    // A hook belongs to the signal and not to one widget, so the static installs it once, for the
    // first web view. A second one per view would block the engine's handler twice against a
    // single unblock.
    static const gulong hook = g_signal_add_emission_hook(accept, 0, before_accept, nullptr, nullptr);
    (void)hook;
    // This call returns a new list model, released at the end together with the item references.
    GListModel* controllers = gtk_widget_observe_controllers(GTK_WIDGET(view));
    const guint n = g_list_model_get_n_items(controllers);
    for (guint i = 0; i < n; ++i) {
        GObject* c = G_OBJECT(g_list_model_get_item(controllers, i));
        if (GTK_IS_DROP_TARGET_ASYNC(c)) {
            // Has to come before our own handler is connected, so that the only match is the
            // engine's. An id of 0, meaning no handler, is stored as null, and the hook then
            // blocks nothing.
            const gulong engine = g_signal_handler_find(c, G_SIGNAL_MATCH_ID, accept, 0, nullptr, nullptr, nullptr);
            g_object_set_data(c, kEngineAcceptKey, reinterpret_cast<gpointer>(uintptr_t(engine)));
            // Handlers run in the order they were connected, so this one comes after the engine's
            // and is reached only when that one is blocked or missing.
            g_signal_connect(c, "accept", G_CALLBACK(refuse_file_drags), nullptr);
        }
        g_object_unref(c);
    }
    g_object_unref(controllers);
}

void install_drop_target(WebKitWebView* view, WebViewRecord* record) {
    // Without this step the engine's own target would accept the same drag beside ours.
    keep_file_drags_from_the_engine(view);
    GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    // Loads the file list while the drag is still over the view, so the controller can learn the
    // paths before the drop. They arrive through notify::value.
    gtk_drop_target_set_preload(target, TRUE);
    // Capture phase: the web view never sees the drag, so it neither navigates to the
    // file nor tells the page.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
    g_signal_connect(target, "enter", G_CALLBACK(on_drag_enter), record);
    g_signal_connect(target, "notify::value", G_CALLBACK(on_drag_value), record);
    g_signal_connect(target, "motion", G_CALLBACK(on_drag_motion), record);
    g_signal_connect(target, "drop", G_CALLBACK(on_drag_drop), record);
    g_signal_connect(target, "leave", G_CALLBACK(on_drag_leave), record);
    // The view takes ownership of the controller, so the target and its plain pointer to the
    // record go when the view goes.
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(target));
}

// ---- back and forward mouse buttons ----------------------------------------------------

void view_screen_origin(GtkWidget* view, double& sx, double& sy) {
    // Adds up the view's place in its window, the window's offset in its surface and, on X11, the
    // surface's place on the screen. A view at (0, 40), an offset of (10, 10) and an X11 position
    // of (300, 200) at scale 2 give (10 + 150, 50 + 100) = (160, 150). A step that can't be done
    // adds nothing, so a view outside any window gives (0, 0).
    sx = sy = 0;
    GtkNative* native = gtk_widget_get_native(view);
    if (!native) return;
    graphene_point_t in_native{};
    const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
    if (gtk_widget_compute_point(view, GTK_WIDGET(native), &origin, &in_native)) {
        double tx = 0, ty = 0;
        // Widget coordinates start at the window's content, while the surface may also include its
        // shadow; this is the distance between the two.
        gtk_native_get_surface_transform(native, &tx, &ty);
        sx = in_native.x + tx;
        sy = in_native.y + ty;
    }
    GdkSurface* surface = gtk_native_get_surface(native);
    // Only X11 lets a client ask where its window is. On another backend the result stays relative
    // to the surface.
    if (surface && GDK_IS_X11_SURFACE(surface)) {
        Display* xdisplay = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        const int scale = gdk_surface_get_scale_factor(surface);
        int rx = 0, ry = 0;
        ::Window child = 0;
        // Maps the surface's top left corner to the root window.
        XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface), DefaultRootWindow(xdisplay), 0, 0, &rx, &ry,
                              &child);
        // X counts device pixels and GTK logical ones. Dividing as double keeps the half: 301 at
        // scale 2 is 150.5.
        sx += double(rx) / scale;
        sy += double(ry) / scale;
    }
}

// Bit n while platform button n is held, in the numbering the core reads (0 left, 1 right,
// 2 middle); GTK does not report the extra buttons held.
std::uint64_t held_buttons_of(GdkModifierType state) {
    // GTK counts the middle button as 2 and the right one as 3, so the two change places here:
    // left and right held together give 1 + 2 = 3, the middle button alone gives 4.
    std::uint64_t held = 0;
    if (state & GDK_BUTTON1_MASK) held |= 1u << 0;
    if (state & GDK_BUTTON3_MASK) held |= 1u << 1;
    if (state & GDK_BUTTON2_MASK) held |= 1u << 2;
    return held;
}

// Builds one description of a press or release and lets the controller say whether it takes it.
// Both signals come through here, so a button claimed on press is offered again on release.
void on_button(GtkGestureClick* gesture, int n_press, double x, double y, WebViewRecord* record, bool pressed) {
    const GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
    GtkWidget* view = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
    double sx = 0, sy = 0;
    view_screen_origin(view, sx, sy);
    PlatformButton b;
    // The gesture listens to every button, so which one this event is about has to be asked.
    b.button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    b.back = kGtkBackButton;
    b.forward = kGtkForwardButton;
    b.pressed = pressed;
    b.held = held_buttons_of(state);
    // Counts presses in quick succession: 2 for the second press of a double click.
    b.clicks = n_press;
    b.ctrl = state & GDK_CONTROL_MASK;
    // Either modifier counts, since keyboards and layouts differ in which of the two they send.
    b.meta = state & (GDK_META_MASK | GDK_SUPER_MASK);
    b.shift = state & GDK_SHIFT_MASK;
    b.alt = state & GDK_ALT_MASK;
    b.x = x;
    b.y = y;
    // x and y are relative to the view, so adding the view's origin gives the screen position in
    // the same logical pixels.
    b.screen_x = sx + x;
    b.screen_y = sy + y;
    // Other buttons belong to the web view's own mouse handling.
    const bool ours = record->controller().button(b);
    // Claiming stops other gestures, the web view's included, from acting on the click. Denying
    // lets it go on to them, and without that ordinary clicks would not be left to the page.
    gtk_gesture_set_state(GTK_GESTURE(gesture), ours ? GTK_EVENT_SEQUENCE_CLAIMED : GTK_EVENT_SEQUENCE_DENIED);
}

void install_extra_buttons(WebKitWebView* view, WebViewRecord* record) {
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);  // any; others are denied
    // Capture runs from the window down to the target, so this gesture sees a button before the
    // web view's own handling does.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    g_signal_connect(click, "pressed", G_CALLBACK(+[](GtkGestureClick* g, int n, double x, double y, gpointer d) {
                         on_button(g, n, x, y, static_cast<WebViewRecord*>(d), true);
                     }),
                     record);
    g_signal_connect(click, "released", G_CALLBACK(+[](GtkGestureClick* g, int n, double x, double y, gpointer d) {
                         on_button(g, n, x, y, static_cast<WebViewRecord*>(d), false);
                     }),
                     record);
    // Ownership of the gesture passes to the view, as with the drop target.
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(click));
}

}  // namespace

// Connects everything above to one web view. The handlers get the record as a plain pointer, so
// the record must have been attached to this view before any of the signals fires.
void install_webview_events(WebViewHost& host) {
    WebKitWebView* view = host.webview;
    WebViewRecord* record = host.record.get();
    // Applies before any document has been committed; on_load_changed may replace the colour at
    // each commit.
    if (const std::optional<Rgba> background = record->controller().initial_background()) {
        const GdkRGBA color = to_gdk(*background);
        webkit_web_view_set_background_color(view, &color);
    }

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), record);
    // The next four handlers ignore their data argument; the controller is reached only from those
    // that call controller_of.
    g_signal_connect(view, "create", G_CALLBACK(on_create), record);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), record);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), record);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), record);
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

    // Downloads belong to the network session, whatever web view started them.
    WebKitNetworkSession* session = host.session ? host.session : webkit_web_view_get_network_session(view);
    // These handlers carry no record, because a download can outlast the page that started it; its
    // state is kept by process_downloads() instead.
    if (session) g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);

    // When the plan turns this off, the engine's drop targets are left untouched and file drags
    // reach the page in the usual way.
    if (host.plan.drag_drop_enabled) install_drop_target(view, record);
    install_extra_buttons(view, record);
}

}  // namespace vantoro::gtk
