// What a page asks the user: files to open, camera and microphone, and JavaScript dialogs,
// each answered as the core decides.
#include <memory>
#include <string>
#include <vector>

#include "shell/webview/page_prompts.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
namespace {

// Answers the request exactly once, with the chosen paths or with a cancel. A null list, which the
// caller passes for any response but accept, ends in the same cancel as a list that yields no
// usable path.
void hand_files_to_page(WebKitFileChooserRequest* request, GListModel* files) {
    std::vector<std::string> paths;
    if (files) {
        const guint n = g_list_model_get_n_items(files);
        for (guint i = 0; i < n; ++i) {
            const auto f = GObjectPtr<GFile>::adopt(G_FILE(g_list_model_get_item(files, i)));
            const std::unique_ptr<char, decltype(&g_free)> p(g_file_get_path(f.get()), g_free);
            // A GFile without a local path, such as one on a remote location, gives null here and
            // is skipped: three picks with one such file hand two paths to the page.
            if (p) paths.emplace_back(p.get());
        }
    }
    if (paths.empty()) {
        webkit_file_chooser_request_cancel(request);
        return;
    }
    // These pointers borrow from the strings in paths, so paths must not change or go away before
    // the call below. The closing null marks the end of the array.
    std::vector<const gchar*> ptrs;
    for (const auto& p : paths) ptrs.push_back(p.c_str());
    ptrs.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, ptrs.data());
}

// GTK 4.8 here: the native chooser (a portal where one runs) and a message dialog.
gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
    auto* parent = GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view)));
    // The native chooser is not a widget that a window owns: the reference returned here is the
    // caller's, and it keeps the chooser alive until the response handler adopts it.
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser),
                                         webkit_file_chooser_request_get_select_multiple(request));
    // Null when the page accepts any type; the chooser then shows every file.
    if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    // The chooser and the request are held until the answer; the answer releases both.
    g_signal_connect(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
            // Adopting takes over the reference added by g_object_ref at connect time without
            // adding another, so the request is released when this handler returns, after it has
            // been answered.
            const auto req = GObjectPtr<WebKitFileChooserRequest>::adopt(static_cast<WebKitFileChooserRequest*>(data));
            const auto owned = GObjectPtr<GtkNativeDialog>::adopt(dialog);
            // The list is newly made for the caller, so it is adopted too.
            const auto files = GObjectPtr<GListModel>::adopt(
                response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog)) : nullptr);
            hand_files_to_page(req.get(), files.get());
        }),
        g_object_ref(request));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    // TRUE tells WebKit that the request is taken care of, although the answer comes later, from
    // the response handler.
    return TRUE;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;  // the engine denies
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // The URI is null until the view has something to load, hence the fallback below.
    const char* uri = webkit_web_view_get_uri(view);
    const MediaPrompt prompt = media_permission_prompt(uri ? uri : "", webkit_user_media_permission_is_for_audio_device(media),
                                                       webkit_user_media_permission_is_for_video_device(media),
                                                       webkit_user_media_permission_is_for_display_device(media));
    // The message goes through "%s" so that a percent sign in it is shown as it stands and not
    // read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(gtk_widget_get_root(GTK_WIDGET(view))),
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", prompt.message.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", prompt.detail.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), prompt.deny.c_str(), GTK_RESPONSE_REJECT, prompt.allow.c_str(),
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Pressing Enter without choosing a button therefore refuses access.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    // Any answer but Allow (closing the dialog included) denies.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                         const auto req =
                             GObjectPtr<WebKitPermissionRequest>::adopt(static_cast<WebKitPermissionRequest*>(data));
                         if (response == GTK_RESPONSE_ACCEPT) {
                             webkit_permission_request_allow(req.get());
                         } else {
                             webkit_permission_request_deny(req.get());
                         }
                         // A GTK 4 dialog stays open after a response until it is destroyed.
                         gtk_window_destroy(GTK_WINDOW(d));
                     }),
                     g_object_ref(request));
    gtk_window_present(GTK_WINDOW(dialog));
    return TRUE;
}

// Settles the dialog before returning: the engine's type is mapped to the core's kind, and the
// core's answer is written back into the dialog.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    // A type that matches no case below stays an alert, which needs no answer written back.
    ScriptDialogKind kind = ScriptDialogKind::Alert;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: kind = ScriptDialogKind::Alert; break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: kind = ScriptDialogKind::Confirm; break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT: kind = ScriptDialogKind::Prompt; break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: kind = ScriptDialogKind::BeforeUnload; break;
    }
    const ScriptDialogAnswer answer = script_dialog_answer(kind);
    // Both kinds carry a yes or no, and WebKit takes it through the same setter.
    if (kind == ScriptDialogKind::Confirm || kind == ScriptDialogKind::BeforeUnload) {
        webkit_script_dialog_confirm_set_confirmed(dialog, answer.confirmed);
    } else if (kind == ScriptDialogKind::Prompt) {
        // An answer without text is passed as null, which is distinct from an empty text the user
        // might have entered.
        webkit_script_dialog_prompt_set_text(dialog, answer.text ? answer.text->c_str() : nullptr);
    }
    return TRUE;  // handled: nothing is shown
}

}  // namespace

// Needs host.webview to be set. The handlers work from the signal's own arguments, so they get no
// user data and nothing has to be freed on disconnect.
void install_ui(WebViewHost& host) {
    g_signal_connect(host.webview, "run-file-chooser", G_CALLBACK(on_run_file_chooser), nullptr);
    g_signal_connect(host.webview, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(host.webview, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace vantoro::gtk
