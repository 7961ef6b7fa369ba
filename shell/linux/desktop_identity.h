#pragma once
// How the running program names itself to a Linux desktop. Docks and launch feedback tie
// a window to its desktop entry (<identifier>.desktop, StartupWMClass) by its X11 class and
// its Wayland app id, so both are the bundle identifier on every window, on X11 and on
// Wayland, with or without a session bus. Screen readers announce the application by
// GLib's program name (GTK 4.8 gives it to the accessible application), so that one is the
// product name, and so is GLib's application name; the toolkit's defaults derived from the
// program name (the X11 class's instance part, the Wayland app id without a bus) are
// replaced on every window.
#include <string>

#include "shell/app/context.h"

namespace vantoro {

struct DesktopIdentity {
    std::string application_id;    // the single-instance name on the session bus; the Wayland app id
    std::string window_class;      // the X11 class, both parts
    std::string program_name;      // GLib's program name: the accessible application's name
    std::string application_name;  // GLib's application name: the accessible application's description
};

DesktopIdentity desktop_identity(const Context& context);

}  // namespace vantoro
