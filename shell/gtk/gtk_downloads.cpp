// The network session's downloads, translated into the process's download calls.
#include <optional>
#include <string>

#include "shell/webview/download_session.h"
#include "shell/webview/private_download_folders.h"
#include "shell/gtk/gtk_webview_host.h"

namespace vantoro::gtk {
namespace {

EngineDownloads::Token token_of(WebKitDownload* download) { return reinterpret_cast<EngineDownloads::Token>(download); }

// GLib answers the home directory itself when no download folder is configured; the core
// reads that as none.
std::optional<std::string> user_download_folder() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return dir ? std::optional<std::string>(dir) : std::nullopt;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    process_downloads().failed(token_of(download), {cancelled, error ? error->message : ""});
}

// Also emitted after a failure, which the session has already ended.
void on_download_finished(WebKitDownload* download, gpointer) {
    process_downloads().finished(token_of(download), webkit_download_get_received_data_length(download));
}

// The engine answers 0 for a length it was not told.
DownloadResponse response_of(WebKitDownload* download) {
    DownloadResponse out;
    WebKitURIResponse* response = webkit_download_get_response(download);
    if (!response) return out;
    if (const guint64 length = webkit_uri_response_get_content_length(response)) out.content_length = length;
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response))
        if (const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding"))
            out.content_encoding = encoding;
    return out;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    const std::optional<std::string> path = process_downloads().destination(
        token_of(download), uri ? uri : "", suggested ? suggested : "", user_download_folder(), response_of(download));
    if (!path) {
        webkit_download_cancel(download);
        return TRUE;
    }
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, path->c_str());
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
    return TRUE;
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void remove_left_downloads(const std::atomic<bool>& stop) { vantoro::remove_left_downloads(user_download_folder(), stop); }

void install_downloads(WebViewHost& host) {
    // Downloads belong to the network session, whatever web view started them.
    WebKitNetworkSession* session = host.session ? host.session : webkit_web_view_get_network_session(host.webview);
    if (session) g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace vantoro::gtk
