#pragma once
// Gives the core's desktop identity to GLib and to every window GTK makes.
#include "shell/linux/desktop_identity.h"

namespace vantoro::gtk {

// Before GTK starts: GLib's program and application names.
void name_the_process(const DesktopIdentity& identity);

// Once GTK has opened its display: every window, the ones made later too, gets the
// identity's X11 class or Wayland app id as it is realized, before it is mapped.
void name_every_window(const DesktopIdentity& identity);

}  // namespace vantoro::gtk
