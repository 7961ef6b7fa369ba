// Mouse buttons 8 and 9 (back and forward) go to the web view's controller, which turns
// them into DOM events in the page; other buttons stay with the web view.
#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>

#include <cstdint>

#include "shell/gtk/gtk_webview_host.h"
#include "shell/gtk/gtk_webview.h"

namespace vantoro::gtk {
namespace {

constexpr guint kGtkBackButton = 8;
constexpr guint kGtkForwardButton = 9;

// Works outward in steps: the view's corner within its native widget, then the offset to that
// widget's surface, then, on X11 alone, the surface's place on the root window. Off X11 the last
// step is skipped, so the result stays relative to the surface. A view without a native yields 0,
// 0.
void view_screen_origin(GtkWidget* view, double& sx, double& sy) {
    sx = sy = 0;
    GtkNative* native = gtk_widget_get_native(view);
    if (!native) return;
    graphene_point_t in_native{};
    const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
    // Maps the view's top-left corner; if that fails, sx and sy stay 0 and the X11 step below
    // still adds the surface position.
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
        // X answers in device pixels while GTK works in logical ones, hence the division: at scale
        // 2, rx = 300 adds 150. Dividing as double keeps halves, so 301 adds 150.5.
        sx += double(rx) / scale;
        sy += double(ry) / scale;
    }
}

// Bit n while platform button n is held, in the numbering the core reads (0 left, 1 right,
// 2 middle); GTK does not report the extra buttons held.
std::uint64_t held_buttons_of(GdkModifierType state) {
    std::uint64_t held = 0;
    if (state & GDK_BUTTON1_MASK) held |= 1u << 0;
    // GDK counts the middle button as 2 and the right one as 3, so these two masks cross over:
    // left and right held give 0b011 = 3, middle alone gives 0b100 = 4.
    if (state & GDK_BUTTON3_MASK) held |= 1u << 1;
    if (state & GDK_BUTTON2_MASK) held |= 1u << 2;
    return held;
}

void on_button(GtkGestureClick* gesture, int n_press, double x, double y, WebViewRecord* record, bool pressed) {
    const GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
    GtkWidget* view = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
    double sx = 0, sy = 0;
    view_screen_origin(view, sx, sy);
    PlatformButton b;
    b.button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    b.back = kGtkBackButton;
    b.forward = kGtkForwardButton;
    b.event.pressed = pressed;
    b.held = held_buttons_of(state);
    b.event.detail = n_press;
    b.event.ctrl = state & GDK_CONTROL_MASK;
    // Either modifier counts as meta, so a keyboard that reports only Super still sets it.
    b.event.meta = state & (GDK_META_MASK | GDK_SUPER_MASK);
    b.event.shift = state & GDK_SHIFT_MASK;
    b.event.alt = state & GDK_ALT_MASK;
    b.event.x = x;
    b.event.y = y;
    // x and y are relative to the view, so adding its origin gives the screen point: origin 150
    // and x = 20 give 170.
    b.event.screen_x = sx + x;
    b.event.screen_y = sy + y;
    // Other buttons belong to the web view's own mouse handling.
    const bool ours = record->controller().button(b);
    // Claiming keeps the press from other handlers; denying drops this gesture's interest so the
    // web view can act on it. The controller's answer decides for both press and release.
    gtk_gesture_set_state(GTK_GESTURE(gesture), ours ? GTK_EVENT_SEQUENCE_CLAIMED : GTK_EVENT_SEQUENCE_DENIED);
}

void install_extra_buttons(WebKitWebView* view, WebViewRecord* record) {
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);  // any; others are denied
    // The capture phase runs before the web view's own handlers; any later and they could use up
    // the press first.
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    g_signal_connect(click, "pressed", G_CALLBACK(+[](GtkGestureClick* g, int n, double x, double y, gpointer d) {
                         on_button(g, n, x, y, static_cast<WebViewRecord*>(d), true);
                     }),
                     record);
    g_signal_connect(click, "released", G_CALLBACK(+[](GtkGestureClick* g, int n, double x, double y, gpointer d) {
                         on_button(g, n, x, y, static_cast<WebViewRecord*>(d), false);
                     }),
                     record);
    // The view takes ownership of the gesture, so there is no unref here. The handlers hold the
    // record as a bare pointer, so it must outlive their last signal.
    gtk_widget_add_controller(GTK_WIDGET(view), GTK_EVENT_CONTROLLER(click));
}

}  // namespace

void install_mouse(WebViewHost& host) { install_extra_buttons(host.webview, host.record.get()); }

}  // namespace vantoro::gtk
