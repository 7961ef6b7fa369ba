// The bare engine the shell is measured against: one GtkApplication window with one
// web view loading the URL given on the command line, quitting when the window closes.
// It also carries the cheapest possible echo handlers, the floor for bridge and
// app-scheme round trips:
//   echo://localhost/...   answers a POST with its body, anything else with ?n= bytes
//                          (1180 by default, the size of the shell's offline page)
//   window.webkit.messageHandlers.echo.postMessage(id)   calls window.__echo(id)
//
//   reference [--timing] URL
// With --timing, "reference-timing: startup_us=N" goes to standard error when the
// event loop is entered.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

static const char* start_url;
static gint64 main_start_us;

static gint64 now_us(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (gint64)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

static GBytes* read_all(GInputStream* stream) {
    GByteArray* out = g_byte_array_new();
    if (stream) {
        guint8 buffer[16384];
        gssize n;
        while ((n = g_input_stream_read(stream, buffer, sizeof buffer, NULL, NULL)) > 0)
            g_byte_array_append(out, buffer, (guint)n);
        g_object_unref(stream);
    }
    return g_byte_array_free_to_bytes(out);
}

static void on_echo_scheme(WebKitURISchemeRequest* request, gpointer user_data) {
    (void)user_data;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    GBytes* body;
    if (method && strcmp(method, "POST") == 0) {
        body = read_all(webkit_uri_scheme_request_get_http_body(request));
    } else {
        gsize n = 1180;
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        const char* q = uri ? strstr(uri, "?n=") : NULL;
        if (q) n = (gsize)strtoul(q + 3, NULL, 10);
        body = g_bytes_new_take(g_strnfill(n, 'x'), n);
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(body));
    g_bytes_unref(body);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, "text/plain");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

static void on_echo_message(WebKitUserContentManager* manager, JSCValue* value, gpointer webview) {
    (void)manager;
    char* id = jsc_value_to_string(value);
    char* script = g_strdup_printf("window.__echo(%s)", id);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(webview), script, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(script);
    g_free(id);
}

static void on_activate(GtkApplication* app, gpointer user_data) {
    (void)user_data;
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "echo", on_echo_scheme, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "echo");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "echo");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    GtkWidget* webview = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
    webkit_user_content_manager_register_script_message_handler(content, "echo", NULL);
    g_signal_connect(content, "script-message-received::echo", G_CALLBACK(on_echo_message), webview);
    g_object_unref(content);
    g_object_unref(context);

    gtk_window_set_child(GTK_WINDOW(window), webview);
    gtk_window_present(GTK_WINDOW(window));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webview), start_url);
}

int main(int argc, char** argv) {
    main_start_us = now_us();
    gboolean timing = FALSE;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--timing") == 0) timing = TRUE;
        else start_url = argv[i];
    }
    if (!start_url) {
        fprintf(stderr, "usage: reference [--timing] URL\n");
        return 2;
    }
    GtkApplication* app = gtk_application_new("org.example.reference", G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(app, "activate", G_CALLBACK(on_activate), NULL);
    if (timing) fprintf(stderr, "reference-timing: startup_us=%" G_GINT64_FORMAT "\n", now_us() - main_start_us);
    char* args[] = {argv[0], NULL};
    int status = g_application_run(G_APPLICATION(app), 1, args);
    g_object_unref(app);
    return status;
}
