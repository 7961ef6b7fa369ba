// The bare engine the shell is measured against: one GtkApplication window with one
// web view loading the URL given on the command line, quitting when the window closes.
// It also carries the cheapest possible echo handlers, the floor for bridge and
// app-scheme round trips:
//   echo://localhost/...   answers a POST with its body, anything else with ?n= bytes
//                          (1180 by default, the size of the shell's offline page)
//   window.webkit.messageHandlers.echo.postMessage(id)   calls window.__echo(id)
// and the same work the shell's design asks for, with none of the shell:
//   echo://localhost/work/asset   hops to a worker thread, decompresses the shell's own
//                                 Brotli-compressed offline page, answers on the main thread
//   echo://localhost/work/CMD     POST: checks the callback, error and key headers, parses
//                                 the JSON body, answers the bridge's refusal of CMD
//   window.webkit.messageHandlers.work.postMessage(json)   parses {id, cmd, payload} and
//                                 calls window.__echo({id, error}) with the refusal
//
//   reference [--timing] [--no-compositing] [--menubar] [--dark] URL
// With --timing, "reference-timing: startup_us=N" goes to standard error when the
// event loop is entered. --no-compositing sets the web view's hardware acceleration
// policy to never, the engine's public switch for its non-composited mode. --menubar
// gives the window a menu bar of the shell's titles and items (actions that do nothing),
// set at the application's start-up as the shell sets its own, the window grown by its
// height so the web view keeps its size. --dark asks for the dark theme before the window
// is made, as the shell applies its dark appearance.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <brotli/decode.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "reference_blob.h"

static const char* start_url;
static gboolean no_compositing;
static gboolean menubar;
static gboolean dark;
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

static void finish(WebKitURISchemeRequest* request, GBytes* body, const char* type, const char* response_kind) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(body));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    // As the shell answers: the type and the answer's kind readable by a cross-origin page.
    soup_message_headers_append(headers, "Content-Type", type);
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Vantoro-Response");
    if (response_kind) soup_message_headers_append(headers, "Vantoro-Response", response_kind);
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// --- the app scheme's work: worker, decompression, answer on the main thread -------------

typedef struct {
    WebKitURISchemeRequest* request;
    GBytes* body;
} AssetJob;

static gboolean deliver_asset(gpointer data) {
    AssetJob* job = data;
    finish(job->request, job->body, "text/html", NULL);
    g_bytes_unref(job->body);
    g_object_unref(job->request);
    g_free(job);
    return G_SOURCE_REMOVE;
}

// Decompressed afresh every time into a buffer that starts at the compressed size.
static void serve_asset(gpointer data, gpointer pool_data) {
    (void)pool_data;
    AssetJob* job = data;
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(NULL, NULL, NULL);
    gsize capacity = sizeof kBlob, size = 0;
    guint8* out = g_malloc(capacity);
    const guint8* next_in = kBlob;
    size_t avail_in = sizeof kBlob;
    for (;;) {
        guint8* next_out = out + size;
        size_t avail_out = capacity - size;
        BrotliDecoderResult r = BrotliDecoderDecompressStream(decoder, &avail_in, &next_in, &avail_out, &next_out, NULL);
        size = (gsize)(next_out - out);
        if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;
        capacity *= 2;
        out = g_realloc(out, capacity);
    }
    BrotliDecoderDestroyInstance(decoder);
    job->body = g_bytes_new_take(out, size);
    g_idle_add(deliver_asset, job);
}

static GThreadPool* pool;

static void queue_asset(WebKitURISchemeRequest* request) {
    if (!pool) pool = g_thread_pool_new(serve_asset, NULL, (gint)g_get_num_processors(), FALSE, NULL);
    AssetJob* job = g_new0(AssetJob, 1);
    job->request = g_object_ref(request);
    g_thread_pool_push(pool, job, NULL);
}

// --- the bridge's work: check the request, parse it, refuse it ------------------------------

static JSCContext* json_context;

static gboolean is_number(const char* text) {
    if (!text || !*text) return FALSE;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return FALSE;
    return TRUE;
}

static char* refusal(const char* command) {
    return g_strdup_printf("\"Command %s not allowed by ACL\"", command);
}

static void refuse_call(WebKitURISchemeRequest* request, const char* command) {
    SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
    GBytes* body = read_all(webkit_uri_scheme_request_get_http_body(request));
    gsize size = 0;
    const char* data = g_bytes_get_data(body, &size);
    char* text = g_strndup(data ? data : "", size);
    JSCValue* parsed = jsc_value_new_from_json(json_context, text);
    const gboolean ok = parsed && is_number(soup_message_headers_get_one(in, "Vantoro-Callback")) &&
                        is_number(soup_message_headers_get_one(in, "Vantoro-Error")) &&
                        soup_message_headers_get_one(in, "Vantoro-Invoke-Key") &&
                        soup_message_headers_get_one(in, "Origin");
    if (parsed) g_object_unref(parsed);
    g_free(text);
    g_bytes_unref(body);
    char* answer = ok ? refusal(command) : g_strdup("bad request");
    GBytes* out = g_bytes_new_take(answer, strlen(answer));
    finish(request, out, ok ? "application/json" : "text/plain", ok ? "error" : NULL);
    g_bytes_unref(out);
}

static void on_work_message(WebKitUserContentManager* manager, JSCValue* value, gpointer webview) {
    (void)manager;
    char* text = jsc_value_to_string(value);
    JSCValue* message = jsc_value_new_from_json(jsc_value_get_context(value), text);
    g_free(text);
    if (!message || !jsc_value_is_object(message)) {
        if (message) g_object_unref(message);
        return;
    }
    // The bench page's own envelope names its call "id"; the bridge's names the error callback.
    JSCValue* id = jsc_value_object_get_property(message, jsc_value_object_has_property(message, "error") ? "error" : "id");
    JSCValue* cmd = jsc_value_object_get_property(message, "cmd");
    char* command = jsc_value_to_string(cmd);
    char* error = refusal(command);
    char* script = g_strdup_printf("window.__echo({\"id\":%.0f,\"error\":%s})", jsc_value_to_double(id), error);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(webview), script, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(script);
    g_free(error);
    g_free(command);
    g_object_unref(cmd);
    g_object_unref(id);
    g_object_unref(message);
}

static void on_echo_scheme(WebKitURISchemeRequest* request, gpointer user_data) {
    (void)user_data;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path && g_str_has_prefix(path, "/work/")) {
        if (strcmp(path, "/work/asset") == 0) queue_asset(request);
        else refuse_call(request, path + strlen("/work/"));
        return;
    }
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

// --- the menu bar: the shell's six menus with their items -------------------------------

static void add_items(GtkApplication* app, GMenu* menu, const char* const* items) {
    GMenu* section = g_menu_new();
    for (const char* const* item = items; *item; item += 3) {
        if (!**item) {  // a separator: the section ends here
            g_menu_append_section(menu, NULL, G_MENU_MODEL(section));
            g_object_unref(section);
            section = g_menu_new();
            continue;
        }
        GSimpleAction* action = g_simple_action_new(item[1], NULL);
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
        g_object_unref(action);
        char* name = g_strconcat("app.", item[1], NULL);
        GMenuItem* entry = g_menu_item_new(item[0], name);
        if (*item[2]) g_menu_item_set_attribute(entry, "accel", "s", item[2]);
        g_menu_append_item(section, entry);
        g_object_unref(entry);
        g_free(name);
    }
    g_menu_append_section(menu, NULL, G_MENU_MODEL(section));
    g_object_unref(section);
}

static void on_startup(GtkApplication* app, gpointer user_data) {
    (void)user_data;
    // label, action, accelerator; an empty label separates sections.
    static const char* const application[] = {"About Vantoro", "about", "", "", "", "",
                                              "Hide Vantoro", "hide", "<Control>h", "", "", "",
                                              "Quit Vantoro", "quit", "<Control>q", NULL};
    static const char* const file[] = {"Close Window", "close-file", "<Control>w", NULL};
    static const char* const edit[] = {"Undo", "undo", "<Control>z", "Redo", "redo", "<Shift><Control>z", "", "", "",
                                       "Cut", "cut", "<Control>x", "Copy", "copy", "<Control>c",
                                       "Paste", "paste", "<Control>v", "Select All", "select-all", "<Control>a", NULL};
    static const char* const view[] = {"Enter Full Screen", "full-screen", "<Control><Alt>f", NULL};
    static const char* const window[] = {"Minimize", "minimize", "<Control>m", "Zoom", "zoom", "", "", "", "",
                                         "Close Window", "close-window", "<Control>w", NULL};
    static const char* const help[] = {NULL};
    static const struct { const char* title; const char* const* items; } menus[] = {
        {"_Vantoro", application}, {"_File", file}, {"_Edit", edit}, {"_View", view}, {"_Window", window}, {"_Help", help}};
    GMenu* bar = g_menu_new();
    for (size_t i = 0; i < G_N_ELEMENTS(menus); ++i) {
        GMenu* menu = g_menu_new();
        add_items(app, menu, menus[i].items);
        g_menu_append_submenu(bar, menus[i].title, G_MENU_MODEL(menu));
        g_object_unref(menu);
    }
    gtk_application_set_menubar(app, G_MENU_MODEL(bar));
    g_object_unref(bar);
}

// As the shell keeps its content at the size asked for: the menu bar is added to the window.
static void on_realize(GtkWidget* window, gpointer webview) {
    int bar = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(window); child; child = gtk_widget_get_next_sibling(child)) {
        if (child == webview || !gtk_widget_get_visible(child)) continue;
        int natural = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, 1280, NULL, &natural, NULL, NULL);
        bar += natural;
    }
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800 + bar);
}

static void on_activate(GtkApplication* app, gpointer user_data) {
    (void)user_data;
    if (dark) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, NULL);
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), menubar);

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
    webkit_user_content_manager_register_script_message_handler(content, "work", NULL);
    g_signal_connect(content, "script-message-received::work", G_CALLBACK(on_work_message), webview);
    json_context = jsc_context_new();
    if (no_compositing)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webview)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_object_unref(content);
    g_object_unref(context);

    gtk_window_set_child(GTK_WINDOW(window), webview);
    if (menubar) g_signal_connect(window, "realize", G_CALLBACK(on_realize), webview);
    gtk_window_present(GTK_WINDOW(window));
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webview), start_url);
}

int main(int argc, char** argv) {
    main_start_us = now_us();
    gboolean timing = FALSE;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--timing") == 0) timing = TRUE;
        else if (strcmp(argv[i], "--no-compositing") == 0) no_compositing = TRUE;
        else if (strcmp(argv[i], "--menubar") == 0) menubar = TRUE;
        else if (strcmp(argv[i], "--dark") == 0) dark = TRUE;
        else start_url = argv[i];
    }
    if (!start_url) {
        fprintf(stderr, "usage: reference [--timing] [--no-compositing] [--menubar] [--dark] URL\n");
        return 2;
    }
    GtkApplication* app = gtk_application_new("org.example.reference", G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(app, "activate", G_CALLBACK(on_activate), NULL);
    if (menubar) g_signal_connect(app, "startup", G_CALLBACK(on_startup), NULL);
    if (timing) fprintf(stderr, "reference-timing: startup_us=%" G_GINT64_FORMAT "\n", now_us() - main_start_us);
    char* args[] = {argv[0], NULL};
    int status = g_application_run(G_APPLICATION(app), 1, args);
    g_object_unref(app);
    return status;
}
