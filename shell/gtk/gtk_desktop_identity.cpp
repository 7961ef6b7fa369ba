// Translates the core's desktop identity into GLib's names and each window's X11 class and Wayland app id.
#include "shell/gtk/gtk_desktop_identity.h"

#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "shell/gtk/gobject_ptr.h"

namespace vantoro::gtk {
namespace {

// GDK names each window's surface after the program name; these replace that name as it
// reaches the display server. The X11 class is read when the window is mapped, so it is
// replaced as soon as the surface exists; the Wayland toplevel is made while the window
// maps, and GTK 4.8 takes its app id from the program name unless a registered
// application gives one, so it is replaced right after, before the first frame.
void on_window_realized(GtkWidget* widget, gpointer data) {
    const auto* identity = static_cast<const DesktopIdentity*>(data);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (!GDK_IS_X11_SURFACE(surface)) return;
    XClassHint hint{const_cast<char*>(identity->window_class.c_str()), const_cast<char*>(identity->window_class.c_str())};
    XSetClassHint(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), gdk_x11_surface_get_xid(surface),
                  &hint);
}

void on_window_mapped(GtkWidget* widget, gpointer data) {
    const auto* identity = static_cast<const DesktopIdentity*>(data);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (GDK_IS_WAYLAND_TOPLEVEL(surface))
        gdk_wayland_toplevel_set_application_id(GDK_TOPLEVEL(surface), identity->application_id.c_str());
}

void on_windows_changed(GListModel* windows, guint position, guint, guint added, gpointer data) {
    for (guint i = position; i < position + added; ++i) {
        const auto owned = GObjectPtr<GtkWidget>::adopt(static_cast<GtkWidget*>(g_list_model_get_item(windows, i)));
        GtkWidget* window = owned.get();
        g_signal_connect(window, "realize", G_CALLBACK(on_window_realized), data);
        g_signal_connect(window, "map", G_CALLBACK(on_window_mapped), data);
        if (gtk_widget_get_realized(window)) on_window_realized(window, data);
        if (gtk_widget_get_mapped(window)) on_window_mapped(window, data);
    }
}

}  // namespace

void name_the_process(const DesktopIdentity& identity) {
    g_set_prgname(identity.program_name.c_str());
    g_set_application_name(identity.application_name.c_str());
}

void name_every_window(const DesktopIdentity& identity) {
    // GTK's list of windows lives as long as the process, and so does this copy.
    auto* kept = new DesktopIdentity(identity);
    GListModel* windows = gtk_window_get_toplevels();
    on_windows_changed(windows, 0, 0, g_list_model_get_n_items(windows), kept);
    g_signal_connect(windows, "items-changed", G_CALLBACK(on_windows_changed), kept);
    // The class part GDK gives its client leader window too.
    if (GdkDisplay* display = gdk_display_get_default(); display && GDK_IS_X11_DISPLAY(display))
        gdk_x11_display_set_program_class(display, identity.window_class.c_str());
}

}  // namespace vantoro::gtk
