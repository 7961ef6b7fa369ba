// Preloaded into a program under test: one line per step of its start on standard error,
// "start-trace: <ms since the process started> <step>", so both programs are timed by the
// same calls. Built and used by bench/start_profile.py only.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gtk/gtk.h>

// Stands in front of chosen GLib, GTK and WebKit functions, so that a program's calls to them
// reach these definitions first. Each wrapper looks up the real function, writes a stamped line
// through mark() and forwards the call with its arguments unchanged. Stamps share one zero point,
// kept in t0_ms, where a negative value means it has not been read yet.
static double t0_ms = -1;

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The launcher's clock reading just before it started the program (CLOCK_MONOTONIC, ms).
static double origin_ms(void) {
    // The zero point is settled once. Without the variable, the first call's own time becomes
    // zero, so stamps then count from the first mark.
    if (t0_ms < 0) {
        const char* t0 = getenv("START_TRACE_T0_MS");
        t0_ms = t0 ? strtod(t0, NULL) : now_ms();
    }
    return t0_ms;
}

// The process name in each line tells apart processes that write to the same standard error; it
// stays "?" if /proc cannot be read. With an origin of 5000 and a clock at 5012.5, the stamp is
// 12.50.
static void mark(const char* step) {
    char comm[32] = "?";
    FILE* f = fopen("/proc/self/comm", "r");
    if (f) {
        if (fgets(comm, sizeof comm, f)) comm[strcspn(comm, "\n")] = 0;
        fclose(f);
    }
    fprintf(stderr, "start-trace: %.2f %s %s\n", now_ms() - origin_ms(), comm, step);
}

__attribute__((constructor)) static void loaded(void) { mark("libraries loaded"); }

// RTLD_NEXT finds the definition after this library in search order; a plain call by name would
// re-enter the wrapper. The pointer is static, so the lookup is kept for later calls.
#define NEXT(name) static __typeof__(name)* real; if (!real) real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

int g_application_run(GApplication* app, int argc, char** argv) {
    NEXT(g_application_run);
    // Stamped only beforehand, since the real call returns when the application ends.
    mark("loop entered");
    return real(app, argc, argv);
}

gboolean g_application_register(GApplication* app, GCancellable* c, GError** e) {
    NEXT(g_application_register);
    mark("register");
    gboolean r = real(app, c, e);
    mark("registered");
    return r;
}

GtkWidget* gtk_application_window_new(GtkApplication* app) {
    NEXT(gtk_application_window_new);
    mark("window: new");
    GtkWidget* w = real(app);
    mark("window: made");
    return w;
}

void gtk_window_present(GtkWindow* w) {
    NEXT(gtk_window_present);
    mark("window: present");
    real(w);
    mark("window: presented");
}

void webkit_web_view_load_uri(void* view, const char* uri) {
    NEXT(webkit_web_view_load_uri);
    mark("load_uri");
    real(view, uri);
}

GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* l, const gchar* const* argv, GError** e) {
    NEXT(g_subprocess_launcher_spawnv);
    char step[256];
    const char* what = argv[0];
    // The last argument containing "WebKit" wins over the program name, so {"bwrap",
    // "/usr/libexec/WebKitWebProcess", "7"} gives "spawn WebKitWebProcess".
    for (int i = 0; argv[i]; i++)
        if (strstr(argv[i], "WebKit")) what = argv[i];
    snprintf(step, sizeof step, "spawn %s", strrchr(what, '/') ? strrchr(what, '/') + 1 : what);
    mark(step);
    return real(l, argv, e);
}

// Calls of the shell's own start that the bare program makes fewer of or none: each
// stamped at its start and its end.
#define AROUND(ret, name, params, args)      \
    ret name params {                        \
        NEXT(name);                          \
        mark(#name);                         \
        ret r = real args;                   \
        mark(#name " done");                 \
        return r;                            \
    }
// A void result cannot be stored in a variable, hence this separate form.
#define AROUND_VOID(name, params, args) \
    void name params {                  \
        NEXT(name);                     \
        mark(#name);                    \
        real args;                      \
        mark(#name " done");            \
    }

// Wrapped calls made inside another appear between its two lines, so their times overlap and must
// not be summed.
AROUND_VOID(gtk_window_set_default_icon_name, (const char* name), (name))
AROUND_VOID(gtk_application_set_menubar, (GtkApplication* app, GMenuModel* menu), (app, menu))
AROUND(void*, webkit_network_session_new, (const char* data, const char* cache), (data, cache))
AROUND(void*, webkit_web_context_new, (void), ())
AROUND_VOID(webkit_web_context_set_preferred_languages, (void* context, const char* const* languages),
            (context, languages))
AROUND(void*, webkit_user_content_manager_new, (void), ())
AROUND(void*, webkit_settings_new, (void), ())
AROUND_VOID(gtk_window_set_child, (GtkWindow* w, GtkWidget* child), (w, child))
AROUND(gboolean, gtk_widget_grab_focus, (GtkWidget* w), (w))
AROUND(GdkMonitor*, gdk_x11_display_get_primary_monitor, (GdkDisplay* d), (d))
AROUND_VOID(g_application_hold, (GApplication* app), (app))
AROUND(GListModel*, gtk_window_get_toplevels, (void), ())
AROUND(GtkSettings*, gtk_settings_get_default, (void), ())
